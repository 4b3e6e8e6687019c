// The real helper program, run as a separate process against an HTTP server on 127.0.0.1.

#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "outside/logupload/tests/LogUploadTestSupport.h"
#include "tests/support/ConnectionProbe.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A bundle root whose Info.plist names the upload address (none when empty).
void writeBundle(const testsupport::TempDir& root, const std::string& address) {
  // The address goes into the XML unescaped, so it must not contain characters such as & or <.
  std::string plist =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>CFBundleIdentifier</key><string>com.example.player</string>";
  // An empty address leaves the key out altogether instead of writing an empty string.
  if (!address.empty()) {
    plist += "<key>MZRLogUploadAddress</key><string>" + address + "</string>";
  }
  plist += "</dict></plist>";
  testsupport::writeFile(root / "resources/Info.plist", plist);
  // runProgram hands this process's environment to the program it starts, so the variable tells
  // the child which bundle to read. The last argument, 1, replaces the value left by an earlier
  // test.
  setenv("PLAYER_BUNDLE_ROOT", root.path().c_str(), 1);
  // Tests of one process share the caches folder.
  fs::remove_all(fs::path(std::getenv("XDG_CACHE_HOME")) / "player");
}

// What the server has seen so far. The handler fills it on a server thread while the test reads it
// on its own, so both hold the mutex.
struct Received {
  std::mutex mutex;
  std::map<std::string, std::string> fields;
  std::string archive;
  std::string archiveName;
  int requests = 0;
};

// An upload server that lives as long as the object: the constructor binds and starts serving, the
// destructor stops and joins. It answers each POST to /upload with the status given, whatever the
// request holds, so a test picks success or refusal up front.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status) {
    server_.Post("/upload", [this, status](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(received.mutex);
      ++received.requests;
      // A part without a file name is a text field. A part with one is kept only under the name
      // "logfile", so an archive sent under another name would leave archive empty and fail the
      // test.
      for (const auto& [name, file] : request.files) {
        if (file.filename.empty()) {
          received.fields[name] = file.content;
        } else if (name == "logfile") {
          received.archive = file.content;
          received.archiveName = file.filename;
        }
      }
      response.status = status;
      response.set_content("ok", "text/plain");
    });
    // The system picks a free port, so parallel runs do not collide. Binding before the thread
    // starts makes address() valid as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound already: connections wait in the backlog until the loop below accepts them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    // stop() ends the listening loop, which lets join() return. Destroying a std::thread that is
    // still joinable would terminate the test program.
    server_.stop();
    thread_.join();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/upload"; }

  Received received;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Two regular log files that belong in the archive, beside a symbolic link and a subfolder that do
// not. The folder's own name, KivoPlayer, becomes the prefix of the archive's entries.
fs::path makeLogFolder(const testsupport::TempDir& dir) {
  const fs::path logs = dir / "Logs/KivoPlayer";
  testsupport::writeFile(logs / "com.example.player 2024-05-01--09-30-00-000.log", "first log\n");
  testsupport::writeFile(logs / "P2P com.example.player 2024-05-01 09-30.log", "p2p line\n");
  testsupport::writeFile(dir / "secret.txt", "must not travel");
  // The link is named like a log but leads outside the folder; following it would put the text of
  // secret.txt into the archive.
  fs::create_symlink(dir / "secret.txt", logs / "link.log");
  fs::create_directories(logs / "nested");
  testsupport::writeFile(logs / "nested/inner.log", "not packed");
  return logs;
}

// The whole path at once: bundle address, packing, the multipart request, exit code 0 and the
// removal of the archive after a 200.
TEST(LogUploadHelperProgramTest, DeliversAnArchiveOfTheLogFilesWithTheRequestFields) {
  testsupport::TempDir root, dir;
  LoopbackServer server(200);
  writeBundle(root, server.address());
  const fs::path logs = makeLogFolder(dir);

  ASSERT_EQ(
      logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, logupload_test::standardArguments(logs.string())), 0);

  std::lock_guard lock(server.received.mutex);
  EXPECT_EQ(server.received.requests, 1);
  EXPECT_EQ(server.received.fields["LogUploadCenterUploadSource"], "hotKeyUpload");
  EXPECT_EQ(server.received.fields["LogUploadCenterChannelId"], "1001");
  EXPECT_EQ(server.received.fields["LogUploadCenterLogDirectory"], logs.string());
  EXPECT_TRUE(server.received.archiveName.ends_with(".tar.gz")) << server.received.archiveName;
  auto entries = logupload_test::readArchive(server.received.archive);
  // Comparing the whole map also proves what is absent: an entry for link.log or nested/inner.log
  // would make it differ.
  EXPECT_EQ(entries, (std::map<std::string, std::string>{
                         {"KivoPlayer/P2P com.example.player 2024-05-01 09-30.log", "p2p line\n"},
                         {"KivoPlayer/com.example.player 2024-05-01--09-30-00-000.log", "first log\n"}}));
  // A sent archive is not kept.
  const fs::path caches = fs::path(std::getenv("XDG_CACHE_HOME")) / "player/LogUpload";
  EXPECT_TRUE(fs::is_empty(caches));
}

// A 500 reaches the program as a completed transfer, yet it counts as a failed upload: exit code
// 1, with the archive left on disk.
TEST(LogUploadHelperProgramTest, ServerRefusalExitsNonZeroAndKeepsTheArchive) {
  testsupport::TempDir root, dir;
  LoopbackServer server(500);
  writeBundle(root, server.address());
  const fs::path logs = makeLogFolder(dir);

  EXPECT_EQ(
      logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, logupload_test::standardArguments(logs.string())), 1);
  const fs::path caches = fs::path(std::getenv("XDG_CACHE_HOME")) / "player/LogUpload";
  // writeBundle emptied the caches folder, so the single entry comes from this run.
  ASSERT_EQ(std::distance(fs::directory_iterator(caches), fs::directory_iterator()), 1);
}

// Having no address is not a failure: the program packs the logs, sends nothing and exits with 0.
TEST(LogUploadHelperProgramTest, WithoutAnAddressTheArchiveStaysInTheCachesFolder) {
  testsupport::TempDir root, dir;
  writeBundle(root, "");
  const fs::path logs = makeLogFolder(dir);

  EXPECT_EQ(
      logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, logupload_test::standardArguments(logs.string())), 0);
  const fs::path caches = fs::path(std::getenv("XDG_CACHE_HOME")) / "player/LogUpload";
  std::vector<fs::path> archives(fs::directory_iterator(caches), fs::directory_iterator{});
  ASSERT_EQ(archives.size(), 1u);
  auto entries = logupload_test::readArchive(testsupport::readFile(archives[0]));
  // The two regular logs; the link and the nested file are left out here too.
  EXPECT_EQ(entries.size(), 2u);
}

TEST(LogUploadHelperProgramTest, APlainHttpAddressOffThisMachineIsRefusedWithoutAConnectionAndLogged) {
  testsupport::TempDir root, dir;
  testsupport::ConnectionProbe probe;
  // Without this precondition, the zero connections expected below could just mean that the probe
  // cannot be reached.
  ASSERT_TRUE(probe.offAddressReachesProbe());
  writeBundle(root, probe.offAddress("/upload"));
  const fs::path logs = makeLogFolder(dir);

  testing::internal::CaptureStderr();  // the program inherits the captured standard error
  const int status =
      logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, logupload_test::standardArguments(logs.string()));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(log.find("player-logupload: upload failed: plain http to 0.0.0.0 is refused"), std::string::npos)
      << log;
  EXPECT_EQ(probe.takeConnections(), 0);
  // The archive is kept for a later try, as after any failed upload.
  const fs::path caches = fs::path(std::getenv("XDG_CACHE_HOME")) / "player/LogUpload";
  EXPECT_EQ(std::distance(fs::directory_iterator(caches), fs::directory_iterator()), 1);
}

// Tells the two failing exit codes apart: 1 when the upload fails, 2 when the command line is not
// accepted.
TEST(LogUploadHelperProgramTest, UnreachableServerAndBadCommandLinesFail) {
  testsupport::TempDir root, dir;
  // Relies on nothing listening on port 1, so that the connection itself fails.
  writeBundle(root, "http://127.0.0.1:1/upload");
  const fs::path logs = makeLogFolder(dir);
  EXPECT_EQ(
      logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, logupload_test::standardArguments(logs.string())), 1);

  auto missingFolder = logupload_test::standardArguments((dir / "absent").string());
  EXPECT_EQ(logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, missingFolder), 2);
  // A key without its value.
  EXPECT_EQ(logupload_test::runProgram(PLAYER_LOGUPLOAD_PATH, {"LogUploadCenterLogDirectory"}), 2);
}

}  // namespace
