/*
 * Follows log lines from the logging calls through formatter and file logger into rolling files,
 * and on to the helper program that is started to upload them. Formatters decide which log a line
 * belongs to by its tag, file managers name the files and recognise their own, and the logger
 * starts a new file by size or age. Lines logged while no logger is registered are held and handed
 * over later. Loggers are registered for the whole process, so a test that adds one takes it off
 * again, and the tests of held lines first assert that none is left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LogManager/MZRFileLogger.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/LogManager/MZRLogFileManager.h"
#include "KVPEngine/LogManager/MZRLogFormatter.h"
#include "KVPEngine/LogManager/MZRModuleLogFileManager.h"
#include "KVPEngine/LogUploadHelper/MZRLogUploadHelper.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/foundation/DateFormatter.h"
#include "pal/system/StandardFolders.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The text must fit the pattern exactly, because the parsed date is dereferenced. UTC here and in
// the formatters keeps the expected lines independent of the machine's time zone.
pal::Date utcDate(const std::string& text) {
  return *pal::DateFormatter("yyyy-MM-dd HH:mm:ss.SSS", pal::TimeZone::utc()).dateFromString(text);
}

MZRLogMessage message(std::optional<std::string> tag, const std::string& when) {
  MZRLogMessage m;
  m.message = "hello";
  m.tag = std::move(tag);
  m.fileName = "Foo";
  m.line = 12;
  m.timestamp = utcDate(when);
  return m;
}

TEST(MZRLogFormatterTest, LineLayoutAndTagFilter) {
  // Without a module name the formatter takes untagged lines only; with one it takes just the
  // lines carrying that tag and leaves out file and line number. An empty result means that the
  // line is not for this log.
  MZRLogFormatter main(std::nullopt, pal::TimeZone::utc());
  MZRLogFormatter p2p("P2P", pal::TimeZone::utc());
  EXPECT_EQ(main.formatLogMessage(message(std::nullopt, "2024-05-01 10:05:03.042")),
            "2024-05-01 10:05:03.042 Foo:12 hello");
  EXPECT_FALSE(main.formatLogMessage(message("P2P", "2024-05-01 10:05:03.042")));
  EXPECT_EQ(p2p.formatLogMessage(message("P2P", "2024-05-01 10:05:03.042")), "2024-05-01 10:05:03.042 hello");
  EXPECT_FALSE(p2p.formatLogMessage(message(std::nullopt, "2024-05-01 10:05:03.042")));
  // The calendar year, not the week-based one.
  EXPECT_EQ(main.formatLogMessage(message(std::nullopt, "2024-12-30 23:59:59.999")),
            "2024-12-30 23:59:59.999 Foo:12 hello");
}

TEST(MZRLogFormatterTest, SpdlogRecordsCarryFileLineAndTag) {
  const std::string text = "from spdlog";
  // The record only views the text, so the string must outlive it. The path is reduced to "Bar",
  // and the empty logger name becomes no tag.
  spdlog::details::log_msg record(spdlog::source_loc{"/src/engine/Bar.cpp", 7, "f"}, "", spdlog::level::warn,
                                  spdlog::string_view_t(text.data(), text.size()));
  auto converted = MZRLogMessage::fromSpdlog(record);
  EXPECT_EQ(converted.fileName, "Bar");
  EXPECT_EQ(converted.line, 7u);
  EXPECT_FALSE(converted.tag);
  EXPECT_EQ(converted.level, MZRLogLevel::Warning);
  // An empty source location has no file name, and the conversion has to cope with that.
  spdlog::details::log_msg tagged(spdlog::source_loc{}, "P2P", spdlog::level::info,
                                  spdlog::string_view_t(text.data(), text.size()));
  EXPECT_EQ(MZRLogMessage::fromSpdlog(tagged).tag, "P2P");
}

TEST(MZRModuleLogFileManagerTest, FileNamesAndThePatternThatRecognisesThem) {
  const std::string id = MZRFileAccess::folderBundleIdentifier();
  MZRPlayerLogFileManager player;
  MZRP2PLogFileManager p2p;
  MZRModuleLogFileManager base;
  EXPECT_TRUE(player.isLogFile("Player " + id + " 2024-05-01 09-30.log"));
  EXPECT_TRUE(player.isLogFile("Player " + id + " 2024-05-01 09-30_2.log"));  // second file of that minute
  // The refused names differ in one respect each: another module, added seconds, another
  // extension, text after a line break, and a letter where the dot belongs. The whole name has to
  // match, not just its beginning.
  for (const std::string& name :
       {"P2P " + id + " 2024-05-01 09-30.log", "Player " + id + " 2024-05-01 09-30-15.log",
        "Player " + id + " 2024-05-01 09-30.txt", "Player " + id + " 2024-05-01 09-30.log\nx",
        "Player " + id + " 2024-05-01 09-30Xlog"}) {
    EXPECT_FALSE(player.isLogFile(name)) << name;
  }
  // The base manager has an empty module name, so its file names begin with the separating space.
  EXPECT_TRUE(base.isLogFile(" " + id + " 2024-05-01 09-30.log"));

  const std::string made = p2p.newLogFileName();
  EXPECT_TRUE(made.starts_with("P2P " + id + " ")) << made;
  // Names that a manager makes must pass its own check, so the naming and the pattern have to be
  // changed together.
  EXPECT_TRUE(p2p.isLogFile(made)) << made;
  EXPECT_EQ(p2p.logFormatter()->moduleName(), "P2P");
  EXPECT_EQ(p2p.logFormatter(), p2p.logFormatter());
}

// The name is full of regex operators: read as a pattern, "a+b (c)" would match "aab c", which is
// exactly what the test below expects to be refused.
class RegexModule : public MZRModuleLogFileManager {
 public:
  std::string moduleName() const override { return "a+b (c)"; }
};

TEST(MZRModuleLogFileManagerTest, ModuleAndIdentifierAreMatchedLiterally) {
  RegexModule manager;
  const std::string id = MZRFileAccess::folderBundleIdentifier();
  EXPECT_TRUE(manager.isLogFile("a+b (c) " + id + " 2024-05-01 09-30.log"));
  EXPECT_FALSE(manager.isLogFile("aab c " + id + " 2024-05-01 09-30.log"));
  EXPECT_EQ(MZRModuleLogFileManager::predictPattern("P2P", "com.example.player"),
            "^P2P com\\.example\\.player [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}(_[0-9]+)?\\.log$");
  EXPECT_FALSE(manager.isLogFile("a+b (c) comXwexmoor.kivoplayermac 2024-05-01 09-30.log"));
  // Without a pattern the manager recognises nothing, not even the name it accepted above.
  manager.setPredict(nullptr);
  EXPECT_FALSE(manager.isLogFile("a+b (c) " + id + " 2024-05-01 09-30.log"));
}

TEST(MZRLogFileManagerTest, TheLogsFolderIsInTheProgramsStateFolder) {
  MZRLogFileManager manager;
  EXPECT_EQ(fs::path(manager.logsDirectory()),
            fs::path(pal::StandardFolders::programStateDirectory()) / "logs");
  // XDG_STATE_HOME must be set when this runs, as a path cannot be built from the null that getenv
  // would return.
  EXPECT_EQ(fs::path(manager.logsDirectory()).parent_path().parent_path(),
            fs::path(std::getenv("XDG_STATE_HOME")));
  EXPECT_EQ(MZRRollingFileManager::defaultLogsDirectory(), manager.logsDirectory());
  EXPECT_EQ(manager.maximumNumberOfLogFiles(), 5u);
}

TEST(MZRRollingFileManagerTest, LogFileNamesHaveNoSpaces) {
  testsupport::TempDir dir;
  auto manager = std::make_shared<MZRRollingFileManager>(dir.path().string());
  // Two files made back to back also show that the second gets a usable name when the first has
  // only just been taken.
  auto first = manager->createNewLogFile();
  auto second = manager->createNewLogFile();
  ASSERT_TRUE(first && second);
  for (const auto& made : {*first, *second}) {
    const std::string name = made.filename().string();
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
    EXPECT_TRUE(name.starts_with(MZRFileAccess::folderBundleIdentifier() + "_")) << name;
    EXPECT_TRUE(manager->isLogFile(name)) << name;
  }
  EXPECT_FALSE(manager->isLogFile(MZRFileAccess::folderBundleIdentifier() + " 2024-05-01--09-30-00-000.log"));
}

// Counts line breaks, so a last line without one is not included.
std::size_t lineCount(const fs::path& path) {
  std::string text = testsupport::readFile(path);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(MZRFileLoggerTest, RollsAtTheSizeLimitAndKeepsAtMostFiveFiles) {
  testsupport::TempDir dir;
  auto manager = std::make_shared<MZRRollingFileManager>((dir / "Logs").string());
  auto logger = std::make_shared<MZRFileLogger>(manager);
  logger->setLogFormatter(std::make_shared<MZRLogFormatter>());
  logger->setMaximumFileSize(200);
  MZRLog::addLogger(logger);
  // With time, file name and line number a line comes to about 135 bytes: one stays below 200 and
  // two reach some 270. Twenty lines therefore fill ten files, of which the newest five remain.
  const std::string line(90, 'x');  // with time, file and line: two lines pass 200 bytes
  for (int i = 0; i < 20; ++i) {
    MZR_LOG_INFO(line);
  }
  MZRLog::removeLogger(logger);
  auto files = manager->sortedLogFilePaths();
  ASSERT_EQ(files.size(), 5u);
  for (const auto& file : files) {
    // The size is compared after a line is written, so a file goes over the limit by part of a
    // line and no line is split. The even number of lines means that the last file is full too.
    EXPECT_LE(lineCount(file), 2u) << file;
    EXPECT_GE(fs::file_size(file), 200u) << file;
  }
  // A tagged line is not the main log's.
  MZRLog::addLogger(logger);
  MZRLog::log(MZRLogLevel::Info, "p2p only", __FILE__, __LINE__, __func__, "P2P");
  MZRLog::removeLogger(logger);
  EXPECT_EQ(manager->sortedLogFilePaths().size(), 5u);
}

// Lines logged before logging is set up (the launch's first steps) reach the file logger set up later, in
// their order and with their own times, once.
TEST(MZRLogTest, LinesLoggedBeforeAnyLoggerReachTheFileLoggerSetUpLater) {
  ASSERT_TRUE(MZRLog::allLoggers().empty());
  // Passing null empties the store without writing it anywhere, so that the count below starts
  // from zero.
  MZRLog::writeHeldLines(nullptr);  // whatever earlier tests of this process logged
  MZR_LOG_INFO("first, before the file logger");
  MZR_LOG_ERROR("second, before the file logger");
  EXPECT_EQ(MZRLog::heldLineCount(), 2u);

  testsupport::TempDir dir;
  auto manager = std::make_shared<MZRRollingFileManager>((dir / "Logs").string());
  auto logger = std::make_shared<MZRFileLogger>(manager);
  logger->setLogFormatter(std::make_shared<MZRLogFormatter>());
  MZRLog::addLogger(logger);
  // Held lines are handed over before the third is logged, which is what keeps the file in the
  // order of logging.
  MZRLog::writeHeldLines(logger);
  MZR_LOG_INFO("third, after it");
  MZRLog::writeHeldLines(logger);  // nothing is written twice
  MZRLog::removeLogger(logger);
  EXPECT_EQ(MZRLog::heldLineCount(), 0u);

  const auto files = manager->sortedLogFilePaths();
  ASSERT_EQ(files.size(), 1u);
  const std::string text = testsupport::readFile(files.front());
  const auto first = text.find("first, before the file logger");
  const auto second = text.find("second, before the file logger");
  const auto third = text.find("third, after it");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // Three lines exactly: the second handover found the store empty, so nothing was repeated.
  EXPECT_EQ(lineCount(files.front()), 3u) << text;
}

TEST(MZRLogTest, KeepsOnlyTheLatestLinesWhileNoLoggerExists) {
  ASSERT_TRUE(MZRLog::allLoggers().empty());
  MZRLog::writeHeldLines(nullptr);
  // Logs numbers 0 up to the limit plus 4, five more than fit, so 0 to 4 are dropped and 5 is the
  // oldest line left.
  for (std::size_t i = 0; i < MZRLog::kHeldLineLimit + 5; ++i) {
    MZR_LOG_DEBUG("held " + std::to_string(i));
  }
  EXPECT_EQ(MZRLog::heldLineCount(), MZRLog::kHeldLineLimit);
  testsupport::TempDir dir;
  auto manager = std::make_shared<MZRRollingFileManager>((dir / "Logs").string());
  auto logger = std::make_shared<MZRFileLogger>(manager);
  logger->setLogFormatter(std::make_shared<MZRLogFormatter>());
  // The logger is not registered here; the held lines go straight to the one passed in.
  MZRLog::writeHeldLines(logger);
  const auto files = manager->sortedLogFilePaths();
  ASSERT_EQ(files.size(), 1u);
  const std::string text = testsupport::readFile(files.front());
  // The line break belongs to the search text, as "held 4" alone would also be found in "held 40".
  EXPECT_EQ(text.find("held 4\n"), std::string::npos);  // the oldest went first
  EXPECT_NE(text.find("held 5\n"), std::string::npos);
  EXPECT_NE(text.find("held " + std::to_string(MZRLog::kHeldLineLimit + 4) + "\n"), std::string::npos);
}

TEST(MZRFileLoggerTest, RollsWhenTheFileReachesItsAge) {
  pal::ManualClock clock;
  // Installed before the logger is made, so that the file's age is measured on the manual clock
  // from the start.
  pal::Clock::Scope scope(clock);
  testsupport::TempDir dir;
  auto manager = std::make_shared<MZRRollingFileManager>((dir / "Logs").string());
  auto logger = std::make_shared<MZRFileLogger>(manager);
  // No formatter is set, so the file holds the bare messages and can be compared as a whole below.
  logger->setRollingFrequency(std::chrono::hours(24));
  MZRLog::addLogger(logger);
  MZR_LOG_INFO("first");
  auto first = logger->currentLogFilePath();
  clock.advance(std::chrono::hours(23));
  MZR_LOG_INFO("still first");
  EXPECT_EQ(logger->currentLogFilePath(), first);
  // 23 hours and 1 more make exactly the 24 allowed, so reaching the age is enough to roll. The
  // new file is made for "second", not while the clock moves.
  clock.advance(std::chrono::hours(1));
  MZR_LOG_INFO("second");
  MZRLog::removeLogger(logger);
  ASSERT_TRUE(first);
  EXPECT_NE(logger->currentLogFilePath(), first);
  EXPECT_EQ(testsupport::readFile(*first), "first\nstill first\n");
  EXPECT_EQ(testsupport::readFile(*logger->currentLogFilePath()), "second\n");
}

TEST(MZRRollingFileManagerTest, ANameTakenInTheSameMinuteGetsANumber) {
  testsupport::TempDir dir;
  auto manager = std::make_shared<MZRP2PLogFileManager>();
  // Same folder, module names fixed to the minute: two files made back to back.
  MZRRollingFileManager& rolling = *manager;
  auto first = rolling.createNewLogFile();
  auto second = rolling.createNewLogFile();
  ASSERT_TRUE(first && second);
  // Also holds if the minute turns between the two calls, since the names then differ without a
  // number.
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(manager->isLogFile(second->filename().string())) << *second;
}

// A helper program that writes each argument, NUL-terminated, to $UPLOAD_ARGS_FILE.
void installTestHelper(const testsupport::TempDir& root, const fs::path& output) {
  testsupport::writeFile(root / "resources/Info.plist",
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                         "<key>CFBundleIdentifier</key><string>com.example.player</string>"
                         "<key>CFBundleShortVersionString</key><string>1.0.3</string>"
                         "<key>CFBundleVersion</key><string>1.0.3.1022</string>"
                         "<key>AppChannel</key><dict><key>AppChannelID</key><string>1001</string></dict>"
                         "</dict></plist>");
  const fs::path helper = root / "helpers" / MZRHelperLauncher::kLogUploadHelperName;
  // NUL cannot occur inside an argument, so it separates them reliably even when they contain
  // spaces or line breaks. The script also records the bundle root it sees in a second file with
  // the suffix ".root".
  testsupport::writeFile(
      helper,
      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$UPLOAD_ARGS_FILE\"\n"
      "printf '%s' \"$PLAYER_BUNDLE_ROOT\" > \"$UPLOAD_ARGS_FILE.root\"\n");
  // Without the execute permission the script could not be started.
  fs::permissions(helper, fs::perms::owner_all);
  setenv("PLAYER_BUNDLE_ROOT", root.path().c_str(), 1);
  setenv("UPLOAD_ARGS_FILE", output.c_str(), 1);
}

// A part ends at its NUL, so empty arguments are kept: "a", NUL, NUL gives "a" and an empty
// string. Text after the last NUL is dropped.
std::vector<std::string> splitNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

TEST(MZRLogUploadHelperTest, StartsTheHelperWithExactlySixteenArguments) {
  testsupport::TempDir root, out;
  const fs::path output = out / "args";
  installTestHelper(root, output);
  auto helper = std::make_shared<MZRLogUploadHelper>("crashUpload");
  helper->setKeyUpload(true);
  // Must arrive unchanged as a single argument. Passed through a shell, the semicolon and the
  // parentheses would be interpreted.
  helper->setLogDirectory("/var/log/with space; $(not a shell)");
  std::promise<int> exited;
  helper->setTerminationHandler([&](int status) { exited.set_value(status); });
  ASSERT_TRUE(helper->upload());
  // The helper runs on its own, so its output file may be read only after the exit status has
  // arrived.
  EXPECT_EQ(exited.get_future().get(), 0);

  // Eight names, each followed by its value. An unset value is passed as an empty string and not
  // left out, which keeps the pairs aligned for the reader; switches are written as "1" and "0".
  EXPECT_EQ(
      splitNul(testsupport::readFile(output)),
      (std::vector<std::string>{"LogUploadCenterKivoNumber", "", "LogUploadCenterAppVersion", "1.0.3.1022",
                                "LogUploadCenterKeyUpload", "1", "LogUploadCenterLogDirectory",
                                "/var/log/with space; $(not a shell)", "LogUploadCenterUploadSource",
                                "crashUpload", "LogUploadCenterErrorCode", "", "LogUploadCenterShowDialog",
                                "0", "LogUploadCenterChannelId", "1001"}));
  EXPECT_EQ(testsupport::readFile(out / "args.root"), root.path().string());
}

TEST(MZRLogUploadHelperTest, DefaultsAndTheLogFolderOfTheFirstFileLogger) {
  MZRLogUploadHelper plain;
  EXPECT_EQ(plain.uploadReason(), "Default Upload");
  EXPECT_EQ(plain.arguments().size(), 16u);
  // No file logger registered: the logging layer's default folder.
  EXPECT_EQ(plain.logDirectory(), MZRRollingFileManager::defaultLogsDirectory());

  testsupport::TempDir dir;
  auto logger =
      std::make_shared<MZRFileLogger>(std::make_shared<MZRRollingFileManager>((dir / "L").string()));
  MZRLog::addLogger(logger);
  // Made while the logger is registered, so the folder comes from that logger's file manager
  // instead of the default.
  MZRLogUploadHelper withLogger;
  EXPECT_EQ(withLogger.logDirectory(), (dir / "L").string());
  MZRLog::removeLogger(logger);
}

TEST(MZRLogUploadHelperTest, AMissingHelperIsReported) {
  testsupport::TempDir root;
  // The bundle has neither a helper program nor any entries in its property list, so the same
  // object serves for the start failure and for the missing version.
  testsupport::writeFile(root / "resources/Info.plist",
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
  setenv("PLAYER_BUNDLE_ROOT", root.path().c_str(), 1);
  MZRLogUploadHelper helper("FeedBackUpload");
  pal::Ref<pal::Error> error;
  EXPECT_FALSE(helper.upload(&error));
  ASSERT_TRUE(error);
  // The error names the full path that was tried, which tells a caller where the program was
  // expected.
  EXPECT_EQ(error->userInfo().at(pal::kErrorFilePathKey).stringValue(),
            (root / "helpers" / MZRHelperLauncher::kLogUploadHelperName).string());
  // An empty version entry list gives "0" parts, never "(null)".
  EXPECT_EQ(helper.arguments()[3], "0.0");
}

}  // namespace
