/*
 * Moves the response header to and from its tagged form. Writing and reading must agree on tags 0
 * to 6, so a new field needs a line in both methods and in the reset.
 */
#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace vyn {

void ResponsePkg::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(result, 0);
  os.write(cmd, 1);
  os.write(sBuffer, 2);
  os.write(gateWayIp, 3);
  os.write(serverTime, 4);
  os.write(status, 5);
  os.write(norbi, 6);
}

void ResponsePkg::readFrom(analyticskel::ZweInputStream& is) {
  // Clearing first keeps values of an earlier read from surviving in a reused object when the new
  // data lacks an optional field.
  resetDefautlt();
  is.read(result, 0, true);
  is.read(cmd, 1, true);
  is.read(sBuffer, 2, false);
  is.read(gateWayIp, 3, false);
  is.read(serverTime, 4, false);
  is.read(status, 5, false);
  is.read(norbi, 6, false);
}

void ResponsePkg::resetDefautlt() {
  result = 0;
  cmd = 0;
  sBuffer.clear();
  gateWayIp.clear();
  serverTime = 0;
  status.clear();
  norbi.clear();
}

}  // namespace vyn
