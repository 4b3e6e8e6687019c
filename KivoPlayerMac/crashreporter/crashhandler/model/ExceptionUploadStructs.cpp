/*
 * Serialises the upload structures by handing each field to the stream with its tag. Tags start
 * again from 0 in each structure and are part of the wire format, so changing a number, or the
 * type of a field, changes what the receiver reads.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/ExceptionUploadStructs.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace vyn {

void AppInfo::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(processName, 0);
  os.write(cpuArchVersion, 1);
  os.write(processUUID, 2);
  os.write(processBaseAddr, 3);
  os.write(version, 4);
  os.write(valueMap, 5);
}

void AppSession::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(sessionId, 0);
  os.write(events, 1);
}

void Attachment::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(type, 0);
  os.write(fileName, 1);
  os.write(data, 2);
}

// The tags run from 0 to 20 in the declaration order of the header, which is not the order of the
// archive table of VynExpObj; a new field needs a number not used here.
void ExceptionUpload::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(crashType, 0);
  os.write(cashTime, 1);
  os.write(exceptionType, 2);
  os.write(causedBy, 3);
  os.write(excepitonAddress, 4);
  os.write(threadName, 5);
  os.write(callStack, 6);
  os.write(allStacks, 7);
  os.write(expUid, 8);
  os.write(sessionInfo, 9);
  os.write(dcount, 10);
  os.write(userId, 11);
  os.write(deviceId, 12);
  os.write(appInfo, 13);
  os.write(appInfoList, 14);
  os.write(reservedAppInfoList, 15);
  os.write(attachmentList, 16);
  os.write(valueMap, 17);
  os.write(userMap, 18);
  os.write(gatewayIp, 19);
  os.write(reserved, 20);
}

void ExceptionUploadPackage::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(list, 0);
}

}  // namespace vyn
