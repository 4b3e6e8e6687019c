/*
 * Maps the packet fields to tags 1 to 10, in the same order for writing and reading.
 */
#include "KivoPlayerMac/crashreporter/common/network/RequestPacket.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace analyticskel {

void RequestPacket::writeTo(ZweOutputStream& os) const {
  // Tags must go out in ascending order, because the reader only searches forward and takes a
  // higher tag as proof that the wanted one is absent.
  os.write(iVersion, 1);
  os.write(cPacketType, 2);
  os.write(iMessageType, 3);
  os.write(iRequestId, 4);
  os.write(sServantName, 5);
  os.write(sFuncName, 6);
  os.write(sBuffer, 7);
  os.write(iTimeout, 8);
  os.write(context, 9);
  os.write(status, 10);
}

void RequestPacket::readFrom(ZweInputStream& is) {
  // A required field that is absent throws; fields already read by then keep their new values.
  is.read(iVersion, 1, true);
  is.read(cPacketType, 2, false);
  is.read(iMessageType, 3, false);
  is.read(iRequestId, 4, true);
  is.read(sServantName, 5, true);
  is.read(sFuncName, 6, true);
  is.read(sBuffer, 7, true);
  is.read(iTimeout, 8, false);
  is.read(context, 9, false);
  is.read(status, 10, false);
}

}  // namespace analyticskel
