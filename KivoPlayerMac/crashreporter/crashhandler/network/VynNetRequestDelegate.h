#pragma once
// VynNetRequestDelegate: what a user of VynNetRequest is told when its exchange ends, on the main thread
// (or at once, on the calling thread, when the exchange could not start).

#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/common/model/VynResponsePackage.h"
#include "pal/foundation/Error.h"

class VynNetRequestDelegate {
 public:
  virtual ~VynNetRequestDelegate() = default;
  // The answer was accepted and decoded; its result code is the receiver's to judge.
  virtual void finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                                  const pal::Ref<VynRequestPackage>& reqPkg) = 0;
  // The exchange failed; the error may be absent.
  virtual void failWithResponse(const pal::Ref<pal::Error>& error,
                                const pal::Ref<VynRequestPackage>& reqPkg) = 0;
};
