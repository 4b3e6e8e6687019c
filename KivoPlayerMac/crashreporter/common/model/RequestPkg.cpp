/*
 * Writes the request header to the output stream as tagged fields. The tag numbers are the wire
 * contract: a member may be renamed freely, but moving it to another tag changes what the receiver
 * reads.
 */
#include "KivoPlayerMac/crashreporter/common/model/RequestPkg.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace vyn {

void RequestPkg::writeTo(analyticskel::ZweOutputStream& os) const {
  // Tags 16, 17 and 19 to 21 carry nothing in this protocol version but the service expects them.
  const std::string none;
  os.write(platformId, 0);
  os.write(productId, 1);
  os.write(bundleId, 2);
  os.write(productVersion, 3);
  os.write(channel, 4);
  os.write(sdkVersion, 5);
  os.write(cmd, 6);
  os.write(sBuffer, 7);
  os.write(model, 8);
  os.write(hardwareOs, 9);
  os.write(reserved, 10);
  os.write(sessionId, 11);
  os.write(strategylastUpdateTime, 12);
  os.write(sdkId, 13);
  os.write(deviceId, 14);
  os.write(apn, 15);
  // The explicit 64-bit type selects the overload for a 64-bit integer; a bare 0 would be written
  // as an int.
  os.write(std::int64_t{0}, 16);
  os.write(none, 17);
  os.write(norbi, 18);
  os.write(none, 19);
  os.write(none, 20);
  os.write(none, 21);
  os.write(networkType, 22);
  os.write(idfv, 23);
}

}  // namespace vyn
