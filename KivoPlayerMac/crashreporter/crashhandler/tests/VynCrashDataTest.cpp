/*
 * Pins down the limits and text formats of a crash record by filling it through its own methods
 * and reading the result back. Input over a limit is refused and the record stays as it was; some
 * refusals also log a warning, which WarningCapture collects so that tests can tell them from the
 * silent ones. Frames built by frame() feed the checks on stack lines, module names and thread
 * identities.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"

namespace {

// Captures the crash reporter's log lines at the warning level for one test.
class WarningCapture {
 public:
  // The sink holds a pointer to this object, so the object must stay in place until the destructor
  // has removed the sink.
  WarningCapture() {
    VynLog::setLevel(VynLog::kWarnLevel);
    VynLog::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~WarningCapture() {
    // Removed before lines is destroyed, so that no later log line is written into a dead vector.
    // The level goes back to 0, whatever it was before.
    VynLog::setSink({});
    VynLog::setLevel(0);
  }
  std::vector<std::string> lines;
};

// The offset is what getCurrThreadUUID is built from; an offset shown in a frame's line, as in
// "main + 12", is part of the symbol text.
VynCrashAddrInfo frame(int index,
                       std::optional<std::string> module,
                       std::uint64_t addr,
                       std::optional<std::string> symbol,
                       std::uint64_t offset = 0) {
  VynCrashAddrInfo info;
  info.index = index;
  info.moduleName = std::move(module);
  info.addr = addr;
  info.lineStr = std::move(symbol);
  info.offset = offset;
  return info;
}

TEST(VynCrashDataTest, SessionEventsKeepTheNewestHundredOfOneToTwoHundredCharacters) {
  VynCrashData record;
  // Events 0 to 100 are 101 in all, so the last one pushes out "event 0".
  for (int i = 0; i < 101; ++i) {
    record.appendSessionEvent("event " + std::to_string(i));
  }
  std::vector<std::string> events = record.sessionEvents();
  ASSERT_EQ(events.size(), 100u);
  EXPECT_EQ(events.front(), "event 1");
  EXPECT_EQ(events.back(), "event 100");

  struct Case {
    std::optional<std::string> event;
    bool kept;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false},
      {"", false},
      {" \n \r\n ", false},
      {std::string(200, 'x'), true},
      {std::string(201, 'x'), false},
      {" padded ", true},
      // 100 characters of two UTF-16 units each count as 200.
      {[] {
         // Each character takes four bytes in UTF-8, so this text is 400 bytes long; it is kept
         // because the limit counts UTF-16 units, not bytes.
         std::string s;
         for (int i = 0; i < 100; ++i)
           s += "\xF0\x9F\x98\x80";
         return s;
       }(),
       true},
      {[] {
         // 101 of them count as 202 and are refused, although the number of characters alone is
         // well below 200.
         std::string s;
         for (int i = 0; i < 101; ++i)
           s += "\xF0\x9F\x98\x80";
         return s;
       }(),
       false},
  };
  for (const Case& c : cases) {
    VynCrashData fresh;
    fresh.appendSessionEvent(c.event);
    EXPECT_EQ(fresh.sessionEvents().size(), c.kept ? 1u : 0u) << c.event.value_or("<nil>");
  }
}

TEST(VynCrashDataTest, UserMapRefusesOverLongTextsAndAnyKeyOnceTwentyAreHeld) {
  WarningCapture capture;
  VynCrashData record;
  record.addUserMapData(std::string(65, 'k'), "v");
  record.addUserMapData("k", std::string(513, 'v'));
  record.addUserMapData(std::nullopt, "v");
  EXPECT_TRUE(record.userMaps().empty());
  // Three entries were refused but only two lines were logged: a missing key is dropped without a
  // warning.
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0],
            "<WARN> <VYN> string out of limit length for [" + std::string(65, 'k') + ": v]");

  // Exactly 64 and 512 characters are still accepted. Together with key1 to key19 this entry fills
  // the map to its 20.
  record.addUserMapData(std::string(64, 'k'), std::string(512, 'v'));
  for (int i = 1; i < 20; ++i) {
    record.addUserMapData("key" + std::to_string(i), "value");
  }
  // A full map refuses a key it already holds too, so key1 keeps its old value.
  record.addUserMapData("key1", "replaced?");
  record.addUserMapData("key21", "new");
  auto maps = record.userMaps();
  EXPECT_EQ(maps.size(), 20u);
  EXPECT_EQ(maps["key1"], "value");
  EXPECT_EQ(maps.count("key21"), 0u);
  EXPECT_EQ(capture.lines.back(), "<WARN> <VYN> key-value data size[20] out of limit count [20]");
  ASSERT_TRUE(record.tryUserMaps().has_value());
  EXPECT_EQ(record.tryUserMaps()->size(), 20u);
}

TEST(VynCrashDataTest, SceneValuesArePrefixedAndCountEveryKindOfEntry) {
  WarningCapture capture;
  VynCrashData record;
  record.addSceneValue("v", "with_underscore");
  EXPECT_TRUE(record.allSceneValues().empty());
  EXPECT_TRUE(capture.lines.empty()) << "a key with other characters is dropped silently";

  record.addSceneValue("page", "screen1");
  EXPECT_EQ(record.sceneValueForKey("C03_screen1"), "page");
  // The value is stored under the prefixed key only, so the plain name finds nothing.
  EXPECT_EQ(record.sceneValueForKey("screen1"), std::nullopt);

  record.setScene(42);
  record.setSdkScene(7);
  record.addSdkSceneValue("sdk", "inner");
  EXPECT_EQ(record.currentScene(), 42u);
  EXPECT_EQ(record.sceneValueForKey("C02"), "7");
  EXPECT_EQ(record.sceneValueForKey("C04_inner"), "sdk");
  // Four entries are held already: C01, C02, C03_screen1 and C04_inner. k0 to k10 bring the total
  // to 15, and the remaining nine are refused with a warning.
  for (int i = 0; i < 20; ++i) {
    record.addSceneValue("x", "k" + std::to_string(i));
  }
  EXPECT_EQ(record.allSceneValues().size(), 15u) << "C01, C02 and C04_ entries count towards the 15";
  EXPECT_EQ(capture.lines.back(), "<WARN> <VYN> scene key-value data size[15] out of limit count [15]");

  // Removal takes the full key, prefix included.
  record.removeSceneValueForKey("C03_screen1");
  EXPECT_EQ(record.allSceneValues().size(), 14u);
  record.removeAllSceneValues();
  EXPECT_TRUE(record.allSceneValues().empty());
  // The scene number is one of the stored entries, so removing them all also resets it to 0.
  EXPECT_EQ(record.currentScene(), 0u);
}

TEST(VynCrashDataTest, LastExceptionLinesStopOnceASecondSignalArrived) {
  VynCrashData record;
  record.addLastExceptionInfo("Exception Type: SIGSEGV");
  // An empty line adds nothing, not even a line break. Once crashOnceMore is set, further lines
  // are dropped and the text gathered so far stays.
  record.addLastExceptionInfo("");
  record.crashOnceMore = true;
  record.addLastExceptionInfo("Highlighted Thread: 3");
  EXPECT_EQ(record.lastExceptionInfo(), "Exception Type: SIGSEGV\n");
}

TEST(VynCrashAddrInfoTest, FrameLinesPadTheModuleNameToThirtyCharacters) {
  struct Case {
    VynCrashAddrInfo info;
    std::string line;
  };
  // "AppKit" has 6 characters and gets 24 spaces, then one more separates it from the address. A
  // name of 31 is not cut and moves the rest of its line to the right. Address 0 shows 18 zeros
  // without "0x", as printf's # flag adds no prefix to zero. A missing symbol leaves the line
  // ending in a space.
  const std::vector<Case> cases = {
      {frame(0, "AppKit", 0x7fff2a3b4c5d, "main + 12"),
       "0  AppKit" + std::string(24, ' ') + " 0x00007fff2a3b4c5d main + 12"},
      {frame(3, std::string(29, 'm'), 0x10, std::nullopt),
       "3  " + std::string(29, 'm') + "  0x0000000000000010 "},
      {frame(12, std::string(31, 'm'), 0x10, "f"), "12 " + std::string(31, 'm') + " 0x0000000000000010 f"},
      {frame(1, std::nullopt, 0, "g"), "1 " + std::string(30, ' ') + " 000000000000000000 g"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.info.getFullStackLine(), c.line);
  }
}

TEST(VynThreadInfoTest, ShortNamesIdentityAndStackLines) {
  VynThreadInfo thread;
  thread.threadIndex = 2;
  thread.threadName = "worker";
  EXPECT_EQ(thread.getCurrThreadUUID(), "");
  EXPECT_EQ(thread.getCurrThreadStackLines(), "");
  thread.threadTrace = {"one", "two"};
  // The plain trace is used only while there are no frames; once threadStacks is filled below, the
  // lines come from the frames instead.
  EXPECT_EQ(thread.getCurrThreadStackLines(), "one\ntwo\n");

  thread.threadStacks = {frame(0, "libc.so.6", 1, "a", 12), frame(1, "player", 2, "b", 345),
                         frame(2, "libc.so.6", 3, "c", 0)};
  // Each module is named once, in the order of its first appearance.
  EXPECT_EQ(thread.getAllShortNames(), (std::vector<std::string>{"libc.so.6", "player"}));
  EXPECT_EQ(thread.getCurrThreadStackLines(), thread.threadStacks[0].getFullStackLine() + "\n" +
                                                  thread.threadStacks[1].getFullStackLine() + "\n" +
                                                  thread.threadStacks[2].getFullStackLine() + "\n");
  EXPECT_EQ(thread.description(), "Thread 2 name: worker");

  VynThreadInfo other;
  // Offsets 1 and 2345 here, 12 and 345 below: joined without a separator both would read "12345".
  // The comma keeps the two stacks apart.
  other.threadStacks = {frame(0, "x", 1, "a", 1), frame(1, "x", 2, "b", 2345)};
  VynThreadInfo same;
  same.threadStacks = {frame(0, "x", 1, "a", 12), frame(1, "x", 2, "b", 345)};
  EXPECT_NE(other.getCurrThreadUUID(), same.getCurrThreadUUID()) << "different stacks, different identities";
  EXPECT_EQ(same.getCurrThreadUUID(), "12,345");
}

TEST(VynCrashDataTest, CrashStackPrefersTheExceptionFrames) {
  VynCrashData record;
  // Sources are added from the least preferred to the most, each overriding the one before: the
  // crashed thread, then ocThreadInfo, then the exception's own frames. The exception's lines are
  // joined without a final line break, while a thread's text ends with one.
  EXPECT_EQ(record.crashStack(), "empty stack");
  record.crashThreadInfo = std::make_shared<VynThreadInfo>();
  record.crashThreadInfo->threadTrace = {"crashed"};
  EXPECT_EQ(record.crashStack(), "crashed\n");
  record.ocThreadInfo = std::make_shared<VynThreadInfo>();
  record.ocThreadInfo->threadTrace = {"thrown"};
  EXPECT_EQ(record.crashStack(), "thrown\n");
  record.exp = VynCrashData::Exception{"E", "r", {}, {"s1", "s2"}, true};
  EXPECT_EQ(record.crashStack(), "s1\ns2");
}

TEST(VynCrashDataTest, ExpDataIsOneRecordForTheProcess) {
  // Repeated calls return the same object, so what one caller writes into it is seen by the
  // others.
  EXPECT_EQ(VynCrashData::expData().get(), VynCrashData::expData().get());
  EXPECT_NE(VynCrashData::expData(), nullptr);
}

}  // namespace
