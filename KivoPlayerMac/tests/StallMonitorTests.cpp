// The stall monitor in the running program. The program's test switches (environment variables that only
// tests set) switch the monitor on with a 1 s timeout, stall the main thread twice at the same place, and
// send the stall reports to a service of this test on 127.0.0.1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TransportTestService.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "pal/system/StandardFolders.h"

using namespace std::chrono_literals;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

std::filesystem::path stallFolder() {
  return std::filesystem::path(pal::StandardFolders::programStateDirectory()) / "com.wexmoor.vyn" /
         "BlockDumpData";
}

std::size_t stallRecordsOnDisk() {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(stallFolder(), error)) {
    count += entry.path().filename().string().starts_with("BlockDump_") ? 1 : 0;
  }
  return count;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The fields of one sent stall record that the test looks at.
struct SentStall : analyticskel::ZweStructBase {
  std::string crashType;
  std::string exceptionType;
  std::string callStack;
  std::map<std::string, std::string> allStacks;
  void writeTo(analyticskel::ZweOutputStream&) const override {}
  void readFrom(analyticskel::ZweInputStream& is) override {
    is.read(crashType, 0, true);
    is.read(exceptionType, 2, true);
    is.read(callStack, 6, true);
    is.read(allStacks, 7, true);
  }
};

std::vector<SentStall> stallsIn(const std::vector<std::uint8_t>& body) {
  analyticskel::ZweInputStream is(body.data() + 1, body.size() - 1);
  std::int32_t count = 0;
  is.read(count, 0, true);
  std::vector<SentStall> records(static_cast<std::size_t>(count));
  for (auto& record : records) {
    is.read(record, 0, true);
  }
  return records;
}

std::vector<crashtest::DecodedRequest> stallUploads(const crashtest::TestService& service) {
  std::vector<crashtest::DecodedRequest> found;
  for (const auto& posted : service.requests()) {
    auto decoded = crashtest::decodeRequest(posted.bytes, VynSettings::requestCipherKey());
    if (decoded.cmd == 630) {
      found.push_back(std::move(decoded));
    }
  }
  return found;
}

// A service strategy (command 510) with crash capture on and the stall monitor and stall reports allowed.
std::vector<std::uint8_t> strategyAllowingStallReports() {
  analyticskel::BufferWriter writer;
  analyticskel::ZweOutputStream out(writer);
  out.write(std::int8_t{1}, 0);  // enable
  out.write(std::int8_t{1}, 1);  // userInfoEnable
  out.write(std::int8_t{1}, 2);  // queryEnable
  out.write(std::map<std::string, std::string>{{"B1", "1"}, {"B2", "1"}}, 6);
  return writer.bytes();
}

std::vector<long> numbersAfter(const std::string& log, const std::string& pattern) {
  const std::regex expression(pattern + R"((\d+))");
  std::vector<long> numbers;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), expression); it != std::sregex_iterator();
       ++it) {
    numbers.push_back(std::stol((*it)[1]));
  }
  return numbers;
}

TEST(ProgramStallMonitor, SwitchedOnAStallDumpsEveryThreadOnceAndTheRepeatIsOnlyCountedThenReported) {
  crashtest::TestService service;
  const auto strategy = strategyAllowingStallReports();
  service.setHandler([&](const crashtest::PostedRequest&, httplib::Response& res) {
    res.set_content(crashtest::answerBytes(0, 510, strategy), "application/octet-stream");
  });
  setenv("PLAYER_TEST_STALL_MONITOR", "1000", 1);
  setenv("PLAYER_TEST_MAIN_STALLS", "8000,3000", 1);
  setenv("PLAYER_TEST_CRASH_REPORT_URL", service.url("/stalls").c_str(), 1);
  ProgramSession session;
  auto program = session.start({});
  ASSERT_TRUE(session.findWindow("^KivoPlayer$")) << program.output();
  // Stalls from 6.5 s to 14.5 s and from 16.5 s to 19.5 s after launch; the report check 1 s later.
  waitUntil([&] { return !stallUploads(service).empty(); }, 60s, 250ms);
  std::this_thread::sleep_for(500ms);  // the answer removes the sent record
  const std::string log = program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << log;

  EXPECT_EQ(countOf(log, "<VYN> Dump the live threads with block duration:"), 1u) << log;
  EXPECT_EQ(countOf(log, "BlockMonitor: check the block is different"), 1u) << log;
  // Each check that finds a stall logs how long the main loop has been busy. Within the first stall the
  // checks after the dump find the same stack and come at growing intervals (1000 ms, then 1500 ms).
  const auto busy = numbersAfter(log, "BlockMonitor: check runloop timeout ");
  std::size_t firstStallEnd = 1;
  while (firstStallEnd < busy.size() && busy[firstStallEnd] > busy[firstStallEnd - 1]) {
    ++firstStallEnd;
  }
  ASSERT_GE(firstStallEnd, 4u) << log;
  const long second = busy[2] - busy[1];
  const long third = busy[3] - busy[2];
  EXPECT_GE(second, 950) << log;
  EXPECT_GE(third, second + 300) << log;
  // The second stall, at the same place, is found and only counted: no second dump (checked above).
  EXPECT_GT(busy.size(), firstStallEnd) << log;
  EXPECT_EQ(countOf(log, "BlockMonitor: check the block is same"), busy.size() - 1) << log;

  const auto uploads = stallUploads(service);
  ASSERT_EQ(uploads.size(), 1u) << log;
  EXPECT_EQ(service.requests().back().path, "/stalls");
  const auto records = stallsIn(uploads[0].body);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].crashType, "103");
  EXPECT_EQ(records[0].exceptionType, "NotSmoothFrameException");
  EXPECT_NE(records[0].callStack.find("stallFor"), std::string::npos) << records[0].callStack;
  // Every thread: indices 0..n-1, the main thread's stack being the record's, the monitor listed.
  bool monitorListed = false;
  std::set<int> indices;
  for (const auto& [key, lines] : records[0].allStacks) {
    indices.insert(std::stoi(key.substr(0, key.find('|'))));
    monitorListed = monitorListed || key.ends_with("|BlockMonitorThr");
    // Each thread walks its own stack; the monitoring thread, which writes the record, leaves its own out.
    if (!key.ends_with("|BlockMonitorThr")) {
      EXPECT_FALSE(lines.empty()) << key;
    }
    if (key.starts_with("0|")) {
      EXPECT_EQ(lines, records[0].callStack);
    }
  }
  EXPECT_TRUE(monitorListed);
  EXPECT_GE(indices.size(), 4u);
  EXPECT_EQ(*indices.rbegin(), static_cast<int>(indices.size()) - 1);
  EXPECT_EQ(stallRecordsOnDisk(), 0u) << "a successful upload removes the record";
}

// Whether the process's main thread is inside a sleep call (x86-64 nanosleep or clock_nanosleep).
bool mainThreadSleeps(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  file >> number;
  return number == "35" || number == "230";
}

std::set<std::string> threadNames(pid_t pid) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

TEST(ProgramStallMonitor, SwitchedOffByDefaultAStallDumpsNothing) {
  crashtest::TestService service;
  setenv("PLAYER_TEST_MAIN_STALLS", "3000", 1);
  setenv("PLAYER_TEST_CRASH_REPORT_URL", service.url("/stalls").c_str(), 1);
  ProgramSession session;
  auto program = session.start({});
  ASSERT_TRUE(session.findWindow("^KivoPlayer$")) << program.output();
  // The stall begins about 6.5 s after launch and lasts 3 s; no monitoring thread is there meanwhile.
  ASSERT_TRUE(waitUntil([&] { return mainThreadSleeps(program.pid()); }, 30s)) << program.output();
  EXPECT_EQ(threadNames(program.pid()).count("BlockMonitorThr"), 0u);
  ASSERT_TRUE(waitUntil([&] { return !mainThreadSleeps(program.pid()); }, 10s));
  // The report check comes 1 s after the stall; nothing is written or sent before or after it.
  EXPECT_FALSE(waitUntil([&] { return stallRecordsOnDisk() > 0 || !stallUploads(service).empty(); }, 3s));
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
  EXPECT_EQ(stallRecordsOnDisk(), 0u);
  EXPECT_TRUE(stallUploads(service).empty());
}

// The monitor checks only while the application is in front: losing the focus closes its gate and the
// focus coming back ("will become active", posted by the desktop host) opens it again, so a stall after
// the user came back is still found. The focus goes to the screen's root window and back.
TEST(ProgramStallMonitor, KeepsCheckingAfterTheWindowLosesAndRegainsTheFocus) {
  setenv("PLAYER_TEST_STALL_MONITOR", "1000", 1);
  // Stalls from 6.5 s after launch, 2 s apart, long enough for the 1 s check to find each.
  setenv("PLAYER_TEST_MAIN_STALLS", "1600,1600,1600,1600,1600,1600", 1);
  unsetenv("PLAYER_TEST_CRASH_REPORT_URL");
  ProgramSession session;
  auto program = session.start({});
  const auto window = session.findWindow("^KivoPlayer$");
  ASSERT_TRUE(window) << program.output();
  std::string rootInfo;
  ASSERT_EQ(session.run({"xwininfo", "-root"}, &rootInfo), 0);
  std::smatch root;
  ASSERT_TRUE(std::regex_search(rootInfo, root, std::regex(R"(Window id: (0x[0-9a-f]+))"))) << rootInfo;
  ASSERT_TRUE(
      waitUntil([&] { return countOf(program.output(), "BlockMonitor: start the monitor thread") > 0; }, 30s))
      << program.output();
  // Each step is repeated until the program has seen it: it may be in a stall, and focus changes that meet
  // within one turn of its main loop cancel out. Away: the window first (it may not have the focus yet),
  // then the root window. Back: the window.
  const auto untilSeen = [&](const std::vector<std::string>& focus, const char* line, std::size_t times) {
    return waitUntil(
        [&] {
          for (const auto& each : focus) {
            session.run({"xdotool", "windowfocus", each});
          }
          return countOf(program.output(), line) >= times;
        },
        20s, 1s);
  };
  ASSERT_TRUE(untilSeen({*window, root[1].str()}, "BlockMonitor: app enter background", 1))
      << program.output();
  const std::size_t activations = countOf(program.output(), "BlockMonitor: app become active");
  ASSERT_TRUE(untilSeen({*window}, "BlockMonitor: app become active", activations + 1))
      << "the focus regained posts will-become-active\n"
      << program.output();
  const std::size_t back = program.output().rfind("BlockMonitor: app become active");
  const auto checkedSince = [&] {
    return program.output().find("BlockMonitor: check runloop timeout", back) != std::string::npos;
  };
  EXPECT_TRUE(waitUntil(checkedSince, 30s)) << "a stall after the focus came back is checked\n"
                                            << program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

}  // namespace
