#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynNSExpHandler.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashHandlerHooks.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSignalLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"
#include "pal/foundation/StringUtils.h"

namespace {

std::atomic<std::terminate_handler> gOldHandler{nullptr};
std::atomic<bool> gHandled{false};

std::string currentExceptionName() {
  std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    return "unknown";
  }
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : type->name();
}

std::string currentExceptionReason() {
  std::exception_ptr current = std::current_exception();
  if (!current) {
    return "";
  }
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "";
  }
}

std::vector<std::string> symbolLines(const std::vector<std::uint64_t>& addresses) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    char symbol[512];
    // Every address of the captured stack is a return address.
    VynStackCollector::symbolicateReturn(addresses[i], symbol, sizeof(symbol));
    lines.push_back(
        pal::format("%-3zu %#018llx %s", i, static_cast<unsigned long long>(addresses[i]), symbol));
  }
  return lines;
}

// The C++ runtime's functions between the throwing code and the terminate handler: the throw (or the
// rethrow, or the unwinder resuming it), the terminate of an exception that left a noexcept function, and
// std::terminate itself. Their names as the image's symbols give them.
bool isRuntimeThrowFrame(std::uint64_t address) {
  static constexpr std::string_view kNames[] = {"__cxa_throw",
                                                "__cxa_rethrow",
                                                "__cxa_call_terminate",
                                                "_Unwind_RaiseException",
                                                "_Unwind_Resume",
                                                "_Unwind_Resume_or_Rethrow",
                                                "_ZSt17rethrow_exceptionNSt15__exception_ptr13exception_ptrE",
                                                "_ZSt9terminatev",
                                                "_ZN10__cxxabiv111__terminateEPFvvE"};
  char symbol[512];
  VynStackCollector::symbolicateReturn(address, symbol, sizeof(symbol));
  std::string_view name(symbol);
  name = name.substr(0, name.find(" + "));
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The stack where the exception was thrown, the throwing function first. The stack is taken in the
// terminate handler, whose own frames and the runtime's throw machinery lie above the thrower: they are
// dropped up to the last runtime frame of the run that starts with the first one.
__attribute__((noinline)) std::vector<std::uint64_t> throwStack() {
  void* frames[VynCrashCapture::kMaxFrames];
  int count = backtrace(frames, static_cast<int>(VynCrashCapture::kMaxFrames));
  std::vector<std::uint64_t> addresses;
  for (int i = 0; i < count; ++i) {
    addresses.push_back(reinterpret_cast<std::uint64_t>(frames[i]));
  }
  std::size_t first = 0;
  while (first < addresses.size() && !isRuntimeThrowFrame(addresses[first])) {
    ++first;
  }
  if (first == addresses.size()) {
    return addresses;  // not reached through the runtime (a direct call of the handler): kept whole
  }
  std::size_t last = first;
  while (last + 1 < addresses.size() && isRuntimeThrowFrame(addresses[last + 1])) {
    ++last;
  }
  addresses.erase(addresses.begin(), addresses.begin() + static_cast<std::ptrdiff_t>(last + 1));
  return addresses;
}

void copyExceptionText(char* destination, std::size_t size, const std::string& text) {
  VynCrashText out(destination, size);
  out.add(text);
}

}  // namespace

VynNSExpHandler& VynNSExpHandler::sharedInstance() {
  static VynNSExpHandler* handler = new VynNSExpHandler();  // lives for the process
  return *handler;
}

bool VynNSExpHandler::install() {
  std::terminate_handler current = std::get_terminate();
  VynLog::plain(pal::format("NSGetUncaughtExceptionHandler: %p", reinterpret_cast<void*>(current)));
  if (current != &VynNSExpHandler::uncaughtHandler) {
    gOldHandler.store(current);
  }
  if (handlerEnable()) {
    std::set_terminate(&VynNSExpHandler::uncaughtHandler);
  } else {
    VynLog::warn("NSException handler disable");
  }
  return true;
}

bool VynNSExpHandler::uninstall() {
  std::set_terminate(gOldHandler.load());
  VynSignalLog::info("Uninstall NSException handler SUCCESS");
  return true;
}

bool VynNSExpHandler::checkHandler() const {
  return std::get_terminate() == &VynNSExpHandler::uncaughtHandler;
}

bool VynNSExpHandler::enableSignalHandlerCheck(bool enable) {
  signalHandlerResetable_.store(enable);
  return isSignalHandlerCheckEnable();
}

void VynNSExpHandler::uncaughtHandler() {
  if (gHandled.exchange(true)) {
    // A second uncaught exception is not recorded and nothing is chained.
    std::set_terminate(nullptr);
    std::abort();
  }
  VynCrashCapture& capture = VynCrashCapture::shared();
  std::vector<std::uint64_t> stack = throwStack();
  if (VynSigHandler::isCrashAccidentHappen()) {
    // Thrown while a signal was being handled: noted for the crash log, which the abort rewrites.
    std::vector<std::string> lines = symbolLines(stack);
    copyExceptionText(capture.sdkCrashCallStack, sizeof(capture.sdkCrashCallStack), pal::join(lines, "\n"));
    VynCrashData::expData()->sdkCrashCallStack = lines;
    std::abort();
  }
  std::string name = currentExceptionName();
  std::string reason = currentExceptionReason();
  VynLog::plain(pal::format("<VYN> Catch uncaught exception:\n\n%s %s \n %s\n", name.c_str(), reason.c_str(),
                            pal::join(symbolLines(stack), "\n").c_str()));
  VynSigHandler::setCrashAccidentHappen();
  VynSigHandler::hooks().stopBlockMonitor();

  auto record = VynCrashData::expData();
  record->exp = VynCrashData::Exception{name, reason, stack, {}, false};
  record->type = name;
  record->error = reason;
  capture.hasException = true;
  copyExceptionText(capture.exceptionName, sizeof(capture.exceptionName), name);
  copyExceptionText(capture.exceptionReason, sizeof(capture.exceptionReason), reason);
  copyExceptionText(capture.type, sizeof(capture.type), name);
  copyExceptionText(capture.error, sizeof(capture.error), reason);
  capture.exceptionFrameCount = std::min(stack.size(), VynCrashCapture::kMaxFrames);
  std::copy(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(capture.exceptionFrameCount),
            capture.exceptionFrames);

  std::terminate_handler old = gOldHandler.load();
  if (old != nullptr && old != &VynNSExpHandler::uncaughtHandler) {
    VynLog::warn("Note: there is another uncaught exception handler exist");
    old();
  }
  std::abort();
}
