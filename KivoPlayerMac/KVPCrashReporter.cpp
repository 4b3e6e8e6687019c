#include "KivoPlayerMac/KVPCrashReporter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KVPBaseKit/Device/MZRDevice.h"
#include "KVPEngine/LogManager/MZRFileLogger.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/LogUploadHelper/MZRHelperLauncher.h"
#include "KVPEngine/LogUploadHelper/MZRLogUploadHelper.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"

extern char** environ;

namespace {

// The crash-time upload's command line, made before any crash: the strings and the argv pointing into them.
struct UploadCommand {
  std::vector<std::string> strings;
  std::vector<char*> argv;
};
std::atomic<UploadCommand*> uploadCommand{nullptr};

// Writes the whole text; a failed write is given up (there is nothing better to do while crashing).
void writeAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0) {
      return;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeText(int fd, const char* text) {
  writeAll(fd, text, std::strlen(text));
}

// "YYYY-MM-dd HH:mm:ss.SSS" of now in UTC, computed by hand: no time zone lookup, no lock.
void writeTimestamp(int fd) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long long days = now.tv_sec / 86400;
  long long seconds = now.tv_sec % 86400;
  // Days since 1970-01-01 to a civil date.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long year = yearOfEra + era * 400;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  year += month <= 2;
  char text[32];
  const long long fields[] = {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60,
                              now.tv_nsec / 1000000};
  const char separators[] = {'-', '-', ' ', ':', ':', '.', ' '};
  const int widths[] = {4, 2, 2, 2, 2, 2, 3};
  int at = 0;
  for (int i = 0; i < 7; ++i) {
    long long value = fields[i];
    for (int digit = widths[i] - 1; digit >= 0; --digit) {
      text[at + digit] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    at += widths[i];
    text[at++] = separators[i];
  }
  writeAll(fd, text, static_cast<std::size_t>(at));
}

void writeLine(int fd, const char* label, const char* value) {
  writeTimestamp(fd);
  writeText(fd, "KVPCrashReporter.cpp ");
  writeText(fd, label);
  writeText(fd, value ? value : "(null)");
  writeText(fd, "\n");
}

// Blocks the calling thread for the whole duration, whatever signals arrive.
__attribute__((noinline)) void stallFor(long milliseconds) {
  milliseconds = std::max(milliseconds, 0L);
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  asm volatile("");  // keeps the call a real frame
}

// Stalls the main thread for each duration in turn, 2 s apart, then checks for stall reports 1 s later.
void scheduleStalls(std::shared_ptr<const std::vector<long>> stalls, std::size_t next, double delay) {
  pal::DispatchQueue::main()->asyncAfter(
      std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(delay)), [stalls, next] {
        if (next < stalls->size()) {
          stallFor((*stalls)[next]);
          scheduleStalls(stalls, next + 1, next + 1 < stalls->size() ? 2.0 : 1.0);
        } else {
          CrashReporter::sharedInstance().checkBlockDataExistAndReport();
        }
      });
}

// Switches the program's tests use and nothing else sets:
// PLAYER_TEST_STALL_MONITOR=<timeout ms> switches the stall monitor and its reports on, with the component's
// log on standard error; PLAYER_TEST_CRASH_REPORT_URL=http://127.0.0.1:<port>/<path> sends reports to a
// service of the test (nothing but a loopback address is taken); PLAYER_TEST_MAIN_STALLS=<ms>[,<ms>...]
// stalls the main thread for those durations once the monitor runs (it starts 5 s after install).
void applyTestSwitches(CrashReporter& reporter) {
  if (const char* timeout = std::getenv("PLAYER_TEST_STALL_MONITOR"); timeout && *timeout) {
    reporter.enableLog(true);
    reporter.setBlockMonitorJudgementLoopTimeout(std::strtod(timeout, nullptr));
    reporter.enableBlockMonitor(true, true);
  }
  if (const char* url = std::getenv("PLAYER_TEST_CRASH_REPORT_URL");
      url && std::string_view(url).starts_with("http://127.0.0.1:")) {
    VynCrashModule::sharedInstance()->setLocalUrl(std::string(url));
  }
  if (const char* stalls = std::getenv("PLAYER_TEST_MAIN_STALLS"); stalls && *stalls) {
    auto durations = std::make_shared<std::vector<long>>();
    for (const auto& part : pal::split(stalls, ",")) {
      durations->push_back(std::strtol(part.c_str(), nullptr, 10));
    }
    scheduleStalls(durations, 0, 6.5);
  }
}

}  // namespace

KVPCrashReporter::KVPCrashReporter() : crashReporter_(&CrashReporter::sharedInstance()) {
  const auto bundle = pal::Bundle::mainBundle();
  crashReporter_->setBundleVer(bundle->shortVersion());
  crashReporter_->installWithAppkey(bundle->bundleIdentifier());
  const auto device = MZRDevice::deviceID();
  crashReporter_->setDeviceId(device);
  crashReporter_->setUserId(device);
  crashReporter_->setUserCrashHandlerCallback(&exception_callback_handler);
  applyTestSwitches(*crashReporter_);
  MZR_LOG_INFO("CrashReporter inited");
}

void KVPCrashReporter::prepareCrashUpload() {
  const auto program = MZRHelperLauncher::helperExecutablePath(MZRHelperLauncher::kLogUploadHelperName);
  if (!program) {
    return;
  }
  MZRLogUploadHelper helper("crashUpload");
  helper.setKeyUpload(true);
  auto* command = new UploadCommand();  // kept for the life of the process: a crash may use it at any time
  command->strings.push_back(program->string());
  for (auto& argument : helper.arguments()) {
    command->strings.push_back(std::move(argument));
  }
  for (auto& text : command->strings) {
    command->argv.push_back(text.data());
  }
  command->argv.push_back(nullptr);
  uploadCommand.store(command);  // an earlier command is left in place for a crash that may be reading it
}

int exception_callback_handler() {
  const char* path = MZRFileLogger::lastOpenedFilePath();
  const int fd = path && *path ? ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC) : STDERR_FILENO;
  if (fd >= 0) {
    writeLine(fd, "exception_callback_handler", "");
    const CrashReporter& reporter = CrashReporter::sharedInstance();
    const auto exception = reporter.getCurrentException();
    writeTimestamp(fd);
    writeText(fd, "KVPCrashReporter.cpp exception happended, name ");
    writeText(fd, exception ? exception->name.c_str() : "(null)");
    writeText(fd, ", reason ");
    writeText(fd, exception ? exception->reason.c_str() : "(null)");
    writeText(fd, "\n");
    const auto type = reporter.getCrashType();
    writeLine(fd, "exception crashType ", type ? type->c_str() : nullptr);
    const auto stack = reporter.getCrashStack();
    writeLine(fd, "exception carashStack ", stack ? stack->c_str() : nullptr);
    // Every line is on disk once written: the file loggers write without buffering.
    const auto log = reporter.getCrashLog();
    writeLine(fd, "exception crashLog ", log ? log->c_str() : nullptr);
    if (fd != STDERR_FILENO) {
      ::close(fd);
    }
  }
  if (UploadCommand* command = uploadCommand.load()) {
    pid_t child = 0;
    // Started directly from its path with its argument vector: no shell, no wait.
    posix_spawn(&child, command->argv[0], nullptr, nullptr, command->argv.data(), environ);
  }
  return 1;
}
