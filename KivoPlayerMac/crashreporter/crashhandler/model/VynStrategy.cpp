/*
 * Reads and writes the strategy body as tagged fields, with the two keys nested as a structure of
 * their own under tag 5. The tags tie writeTo and readFrom together, so a field must keep the same
 * number in both. Each read starts with a reset to the defaults, so an object that is used again
 * carries nothing over from its last read.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynStrategy.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace vyn {

void VynSecurity::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(encKey, 0);
  os.write(encPubKey, 1);
}

void VynSecurity::readFrom(analyticskel::ZweInputStream& is) {
  resetDefautlt();
  is.read(encKey, 0, true);
  is.read(encPubKey, 1, true);
}

void VynSecurity::resetDefautlt() {
  encKey.clear();
  encPubKey.clear();
}

void VynStrategy::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(enable, 0);
  os.write(userInfoEnable, 1);
  os.write(queryEnable, 2);
  os.write(url, 3);
  os.write(expUrl, 4);
  os.write(security, 5);
  os.write(valueMap, 6);
  os.write(strategylastUpdateTime, 7);
  os.write(httpsUrl, 8);
  os.write(httpsExpUrl, 9);
}

void VynStrategy::readFrom(analyticskel::ZweInputStream& is) {
  resetDefautlt();
  // The switches are 8-bit integers on the wire; any value other than 0 is true.
  std::int8_t flag = 1;
  // One variable serves all three switches, so each result must be copied out before the next read
  // overwrites it.
  is.read(flag, 0, true);
  enable = flag != 0;
  is.read(flag, 1, true);
  userInfoEnable = flag != 0;
  is.read(flag, 2, true);
  queryEnable = flag != 0;
  is.read(url, 3, false);
  is.read(expUrl, 4, false);
  is.read(security, 5, false);
  is.read(valueMap, 6, false);
  is.read(strategylastUpdateTime, 7, false);
  is.read(httpsUrl, 8, false);
  is.read(httpsExpUrl, 9, false);
}

void VynStrategy::resetDefautlt() {
  enable = true;
  userInfoEnable = true;
  queryEnable = true;
  url.clear();
  expUrl.clear();
  security.resetDefautlt();
  valueMap.clear();
  strategylastUpdateTime = 0;
  httpsUrl.clear();
  httpsExpUrl.clear();
}

}  // namespace vyn
