#pragma once
// VynCustomizedException: an error the application (or the crash module) reports without a crash: a
// caught exception, an error, or a typed report of a hosted language runtime. It is packed into a crash
// record of its own and saved by the crash handler core like a crash, under its own crash type.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"
#include "pal/foundation/Exception.h"

class VynCrashData;
class VynCrashHandler;

class VynCustomizedException {
 public:
  static constexpr std::uint64_t kCategoryCocoa = 3;
  static constexpr std::uint64_t kCategoryCSharp = 4;
  static constexpr std::uint64_t kCategoryJavaScript = 5;
  static constexpr std::uint64_t kCategoryLua = 6;
  using ExtraInfo = std::map<std::string, std::string>;

  VynCustomizedException(std::uint64_t category, std::string name, std::optional<std::string> reason);

  // Category 3, named and reasoned like the exception, its symbols as the call stack.
  static std::unique_ptr<VynCustomizedException> exceptionWithException(
      const pal::Exception& exception,
      std::vector<std::string> symbols,
      const std::optional<std::string>& reason,
      const std::optional<ExtraInfo>& extraInfo);
  // Category 3 named "NSError(<domain>:<code>)" with the error's description as reason; nothing for no error.
  static std::unique_ptr<VynCustomizedException> exceptionWithError(
      const pal::Ref<pal::Error>& error,
      const std::optional<std::string>& reason,
      const std::optional<ExtraInfo>& extraInfo);
  // Nothing when both the name and the call stack are missing.
  static std::unique_ptr<VynCustomizedException> exceptionWithType(
      std::uint64_t category,
      const std::optional<std::string>& name,
      const std::optional<std::string>& reason,
      const std::optional<std::vector<std::string>>& callStack,
      const std::optional<ExtraInfo>& extraInfo);

  // Takes the lines from `skip` on (renumbering "N " frame prefixes for category 3); NO when a stack is
  // already set or none is given.
  bool setCallStackSymbols(const std::vector<std::string>& symbols, std::uint64_t skip);
  // The record for the category; nothing for a category without a packing (logged).
  std::shared_ptr<VynCrashData> packetCrashData() const;
  std::string crashType() const;
  // Packs and saves through the handler core; with quit, then ends the process with status 0.
  void reportExceptionAndQuit(bool quit, VynCrashHandler& handler) const;

  const std::string& name() const { return name_; }
  const std::optional<std::string>& reason() const { return reason_; }
  std::int64_t occurTime() const { return occurTime_; }
  std::uint64_t category() const { return category_; }
  const std::vector<std::string>& callStackReturnSymbols() const { return callStackReturnSymbols_; }
  const ExtraInfo& extraInfo() const { return extraInfo_; }
  const std::vector<std::string>& extraMessage() const { return extraMessage_; }
  const std::optional<std::string>& attachmentLog() const { return attachmentLog_; }
  void setAttachmentLog(std::optional<std::string> log) { attachmentLog_ = std::move(log); }

 private:
  static std::vector<std::string> cocoaExtraMessage(const std::optional<std::string>& reason,
                                                    const std::string& userInfoText);

  std::string name_;
  std::optional<std::string> reason_;
  std::int64_t occurTime_ = 0;
  std::uint64_t category_ = kCategoryCocoa;
  std::vector<std::string> callStackReturnSymbols_;
  ExtraInfo extraInfo_;
  std::optional<std::string> attachmentLog_;
  bool hasWrapped_ = false;  // wraps an exception or an error
  std::vector<std::string> extraMessage_;
};
