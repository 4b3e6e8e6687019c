/*
 * Builds reports of handled errors and turns them into crash records. One of three factories makes
 * the object from an exception, an error or a typed report; the caller may then add a call stack,
 * which is accepted only while none is set. packetCrashData() copies that state into a fresh
 * VynCrashData and merges in the user values and scene data of the shared crash record if there is
 * one. reportExceptionAndQuit() hands the result to the crash handler and can end the process.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/VynCustomizedException.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/Value.h"

namespace {

// Strips the given characters from both ends only. The early return covers a text made up wholly
// of them, so find_last_not_of below always finds a position and the length cannot wrap.
std::string trimmed(const std::string& text, const char* characters) {
  const auto first = text.find_first_not_of(characters);
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// An empty dictionary gives an empty text rather than a printed empty map, which is how
// cocoaExtraMessage knows to leave the line out.
std::string userInfoText(const pal::Dictionary& userInfo) {
  return userInfo.empty() ? std::string() : pal::Value(userInfo).description();
}

}  // namespace

// The occurrence time is taken here, in milliseconds since 1970, so a record packed later still
// carries the moment the object was made.
VynCustomizedException::VynCustomizedException(std::uint64_t category,
                                               std::string name,
                                               std::optional<std::string> reason)
    : name_(std::move(name)),
      reason_(std::move(reason)),
      occurTime_(std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count()),
      category_(category) {}

std::vector<std::string> VynCustomizedException::cocoaExtraMessage(const std::optional<std::string>& reason,
                                                                   const std::string& userInfo) {
  std::vector<std::string> lines;
  if (reason && !trimmed(*reason, " \n\r").empty()) {
    // The stored line loses only outer spaces and tabs, whereas the blank test above also strips
    // line breaks. "  disk full \n" is therefore kept as "disk full \n".
    lines.push_back(trimmed(*reason, " \t"));
  }
  if (!userInfo.empty()) {
    lines.push_back(userInfo);
  }
  return lines;
}

std::unique_ptr<VynCustomizedException> VynCustomizedException::exceptionWithException(
    const pal::Exception& exception,
    std::vector<std::string> symbols,
    const std::optional<std::string>& reason,
    const std::optional<ExtraInfo>& extraInfo) {
  auto made = std::make_unique<VynCustomizedException>(kCategoryCocoa, exception.name(), exception.reason());
  // Marks the report as wrapped, which lets packetCrashData() accept it even when the exception's
  // name is empty.
  made->hasWrapped_ = true;
  made->extraMessage_ = cocoaExtraMessage(reason, std::string());
  if (extraInfo) {
    made->extraInfo_ = *extraInfo;
  }
  made->callStackReturnSymbols_ = std::move(symbols);
  return made;
}

std::unique_ptr<VynCustomizedException> VynCustomizedException::exceptionWithError(
    const pal::Ref<pal::Error>& error,
    const std::optional<std::string>& reason,
    const std::optional<ExtraInfo>& extraInfo) {
  if (!error) {
    return nullptr;
  }
  // Domain "Net" with code -5 gives the name "NSError(Net:-5)". No call stack is set here, so
  // setCallStackSymbols() can still supply one.
  auto made = std::make_unique<VynCustomizedException>(
      kCategoryCocoa,
      pal::format("NSError(%s:%ld)", error->domain().c_str(), static_cast<long>(error->code())),
      error->localizedDescription());
  made->hasWrapped_ = true;
  // Unlike a wrapped exception, an error can contribute a second line: its user info, placed after
  // the caller's reason.
  made->extraMessage_ = cocoaExtraMessage(reason, userInfoText(error->userInfo()));
  if (extraInfo) {
    made->extraInfo_ = *extraInfo;
  }
  return made;
}

std::unique_ptr<VynCustomizedException> VynCustomizedException::exceptionWithType(
    std::uint64_t category,
    const std::optional<std::string>& name,
    const std::optional<std::string>& reason,
    const std::optional<std::vector<std::string>>& callStack,
    const std::optional<ExtraInfo>& extraInfo) {
  if (!name && !callStack) {
    return nullptr;
  }
  // A report with only a call stack is allowed and gets an empty name. packetCrashData() later
  // refuses that for category 3, while for the other categories it uses the type "Error".
  auto made = std::make_unique<VynCustomizedException>(category, name.value_or(""), reason);
  if (extraInfo) {
    made->extraInfo_ = *extraInfo;
  }
  if (callStack && !callStack->empty()) {
    made->callStackReturnSymbols_ = *callStack;
  }
  return made;
}

bool VynCustomizedException::setCallStackSymbols(const std::vector<std::string>& symbols,
                                                 std::uint64_t skip) {
  // The first stack wins: a later call leaves it untouched and returns false.
  if (symbols.empty() || !callStackReturnSymbols_.empty()) {
    return false;
  }
  // A skip that would drop the whole stack is ignored and all lines are kept, since an untrimmed
  // stack still says more than an empty one.
  if (skip == 0 || skip >= symbols.size()) {
    callStackReturnSymbols_ = symbols;
    return true;
  }
  static const std::regex framePrefix("^[0-9]+\\s");
  std::vector<std::string> kept;
  for (std::size_t at = skip; at < symbols.size(); ++at) {
    const std::string& line = symbols[at];
    if (line.empty()) {
      continue;
    }
    std::smatch match;
    if (category_ == kCategoryCocoa && std::regex_search(line, match, framePrefix)) {
      // Numbers restart at 0 after the skipped frames: with skip 2, "2 foo" becomes "0 foo" and "3
      // bar" becomes "1 bar". The number comes from the position in the input, so a dropped empty
      // line leaves a gap. Only one whitespace character is replaced along with the digits, so
      // further padding survives.
      kept.push_back(pal::format("%zu ", at - skip) + line.substr(static_cast<std::size_t>(match.length(0))));
    } else {
      kept.push_back(line);
    }
  }
  callStackReturnSymbols_ = std::move(kept);
  return true;
}

// Codes differ only for the three hosted runtimes; category 3 and any unknown value share the
// default.
std::string VynCustomizedException::crashType() const {
  switch (category_) {
    case kCategoryCSharp:
      return "104";
    case kCategoryJavaScript:
      return "107";
    case kCategoryLua:
      return "106";
    default:
      return "102";
  }
}

std::shared_ptr<VynCrashData> VynCustomizedException::packetCrashData() const {
  // The range test relies on the category constants being consecutive, 3 to 6. A new category
  // outside that range must be added here as well as in crashType().
  if (category_ < kCategoryCocoa || category_ > kCategoryLua) {
    VynLog::info(pal::format("Not support data to report, %lu, %s, %s", static_cast<unsigned long>(category_),
                             name_.c_str(), reason_.value_or("(null)").c_str()));
    return nullptr;
  }
  if (category_ == kCategoryCocoa && !hasWrapped_ && name_.empty()) {
    return nullptr;
  }
  auto record = std::make_shared<VynCrashData>();
  if (reason_) {
    std::string error = *reason_;
    // The extra lines are appended only when there is a reason. Reason "Bad" with lines "a" and
    // "b" gives "Bad", a blank line, then "***[a", a line break and "b]".
    if (!extraMessage_.empty()) {
      error += pal::format("\n\n***[%s]", pal::join(extraMessage_, "\n").c_str());
    }
    record->error = error;
  }
  for (const auto& [key, value] : extraInfo_) {
    record->addUserMapData(key, value);
  }
  if (!callStackReturnSymbols_.empty()) {
    record->errorStack = pal::join(callStackReturnSymbols_, "\n");
  }
  record->customizedException = true;
  record->customizedCrashType = crashType();
  VynCrashData::Exception exp;
  exp.name = name_;
  exp.reason = reason_.value_or("");
  exp.callStackSymbols = callStackReturnSymbols_;
  exp.customized = true;
  record->exp = std::move(exp);
  record->handler = std::string("Customized Exception Handler");
  record->time = occurTime_;
  record->type = name_.empty() ? std::string("Error") : name_;
  record->address = std::string();
  // This is the kernel id of the thread that packs the record, which need not be the one that
  // created the report.
  record->crashThread = static_cast<std::int32_t>(syscall(SYS_gettid));
  const auto& shared = VynCrashData::expData();
  if (shared) {
    for (const auto& [key, value] : shared->userMaps()) {
      record->addUserMapData(key, value);
    }
    record->copySceneData(*shared);
  }
  record->crashlog = attachmentLog_;
  return record;
}

void VynCustomizedException::reportExceptionAndQuit(bool quit, VynCrashHandler& handler) const {
  // A report that cannot be packed is skipped without stopping the quit below, so the process ends
  // either way when quit is set.
  if (const auto record = packetCrashData()) {
    handler.crashHapped(record);
  }
  if (quit) {
    VynLog::plain(
        pal::format("Application quit because of %s:%s", name_.c_str(), reason_.value_or("(null)").c_str()));
    std::exit(0);
  }
}
