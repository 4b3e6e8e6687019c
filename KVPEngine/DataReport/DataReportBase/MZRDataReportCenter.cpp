/*
 * Turns a report command into a background POST request and judges the reply. The command supplies
 * address, header fields and form parameters; one callback enciphers the finished body before
 * sending, and another decides from the reply whether the report was accepted. The caller's
 * completion receives a null error on acceptance. The cipher is shared by all reports and follows
 * the key setting.
 */
#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCenter.h"

#include <mutex>

#include "KVPEngine/DataReport/DataReportBase/MZRHaduDataReportCmd.h"
#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRServiceHttpRequest.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<MZRDataReportCenter> MZRDataReportCenter::defaultCenter() {
  static const pal::Ref<MZRDataReportCenter> center = std::make_shared<MZRDataReportCenter>();
  return center;
}

std::string MZRDataReportCenter::haduDataReportRC4Key() {
  return MZRHaduDataReportCmd::setting(kMZRDataReportRC4KeyKey);
}

// The key is read on each call and compared with the cached cipher's, so a changed setting leads
// to a new cipher. The lock covers both comparison and replacement, and callers still holding the
// earlier cipher keep it alive through their own reference.
pal::Ref<MZRRC4> MZRDataReportCenter::haduDataReportRc4() {
  static std::mutex mutex;
  static pal::Ref<MZRRC4> shared;
  const std::string key = haduDataReportRC4Key();
  std::lock_guard lock(mutex);
  if (!shared || shared->key() != key) {
    shared = std::make_shared<MZRRC4>(key);
  }
  return shared;
}

// The head code is put in front unenciphered; only the body goes through the cipher.
pal::Bytes MZRDataReportCenter::encryptBodyData(const pal::Bytes& body) const {
  const std::string head = haduDataReprotHeadCode();
  pal::Bytes out(head.begin(), head.end());
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (auto cipher = haduDataReportRc4()->encrypt(text)) {
    out.insert(out.end(), cipher->begin(), cipher->end());
  }
  return out;
}

void MZRDataReportCenter::sendDataReportCmd(const pal::Ref<MZRDataReportCmd>& cmd) {
  sendDataReportCmd(cmd, nullptr);
}

void MZRDataReportCenter::sendDataReportCmd(const pal::Ref<MZRDataReportCmd>& cmd, Completion completion) {
  // An empty address is also how a command shows that analytics is not configured. The completion
  // then runs on the caller's thread, before this method returns.
  if (!cmd || cmd->requestUrlString().empty()) {
    if (completion) {
      completion(MZRCgiServiceError::errorWithDomain(MZRCgiServiceErrorDomain,
                                                     MZRCgiServiceError::kDataReportModule,
                                                     MZRCgiServiceError::kNoAddress, 0));
    }
    return;
  }
  auto request = MZRServiceHttpRequest::initWithURL(
      cmd->requestUrlString(), MZRCgiServiceError::kDataReportModule, MZRHttpSessionManager::kMethodPOST);
  request->setHead(cmd->requestHead());
  request->setParameterType(MZRHttpSessionManager::kContentTypeForm);
  request->setShouldLog(false);
  // The completion may arrive off the main thread, so a caller that updates the interface must
  // switch threads itself.
  request->setCompletionOnMainThread(false);
  request->setBackground(true);
  request->setParameter(cmd->reportParameter());

  // Held weakly, so that a pending request does not prolong the life of the centre.
  pal::Weak<MZRDataReportCenter> weakCenter = sharedFrom<MZRDataReportCenter>();
  // Works on the built request, because the form parameters must already be encoded in its body
  // before they can be enciphered.
  auto encipher = [weakCenter](MZRURLRequest& built) {
    if (auto center = weakCenter.lock()) {
      built.HTTPBody = center->encryptBodyData(built.HTTPBody);
    }
  };
  // A transport error is passed on without looking at the reply. Otherwise anything but exactly
  // "01" is a refusal: "07" gives an error with code 7 and the text under "response", while a
  // reply that is not bytes, or not valid UTF-8, gives code 0 and no such entry.
  auto judge = [completion = std::move(completion)](const pal::Ref<MZRServiceHttpRequest>& sent,
                                                    const pal::Value& responseObject,
                                                    const pal::Ref<pal::Error>& transportError) {
    pal::Ref<pal::Error> error = transportError;
    if (!error) {
      const pal::Bytes* bytes = responseObject.asBytes();
      std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
      if (text != "01") {
        const bool isText = bytes && pal::isValidUtf8(text);
        std::optional<pal::Dictionary> userInfo;
        if (isText) {
          userInfo = pal::Dictionary{{"response", text}};
        }
        error = sent->responseError(MZRCgiServiceError::kServiceRefused, isText ? pal::integerValue(text) : 0,
                                    userInfo);
      }
    }
    return MZRServiceHttpResponse::initWithResponseObject(
        responseObject,
        [completion](const pal::Value&, const pal::Ref<pal::Error>& finalError) {
          if (completion) {
            completion(finalError);
          }
        },
        error);
  };
  request->sendRequestWithSerializationBlock(std::move(encipher), nullptr, std::move(judge));
}
