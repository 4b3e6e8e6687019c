// The feedback window of the built program, with its feedback service on a local server: the error scene's
// Feedback link opens the service's page in the window, and the user's clicks on the page's links decide
// what loads there. Pages of the service load in the window; a file, the program's own scheme, another
// host and a link for a new window do not. Web pages elsewhere go to the desktop's browser, here a
// recorder registered as the desktop's handler of web addresses.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/foundation/Bundle.h"

using namespace std::chrono_literals;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A colour band of the service's page: a link over the whole band, found on screen by its colour.
struct FeedbackBand {
  const char* colour;  // CSS hexadecimal
  std::array<std::uint8_t, 3> rgb;
  std::string href;
  bool newWindow = false;
};

// The feedback service on 127.0.0.1: its form page shows the bands; every path asked for is recorded.
class FeedbackService {
 public:
  FeedbackService() {
    server_.Get(R"(/pc/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      paths_.push_back(request.path);
      response.set_content(request.path == "/pc/submit" ? formPage_ : thanksPage(), "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
  }
  ~FeedbackService() {
    server_.stop();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  void start(const std::vector<FeedbackBand>& bands) {
    std::string page = "<html><head><title>Feedback</title><style>body{margin:0}a{display:block;height:" +
                       std::to_string(100 / bands.size()) + "vh}</style></head><body>";
    for (const FeedbackBand& band : bands) {
      page += std::string("<a style=\"background:") + band.colour + "\" href=\"" + band.href + "\"" +
              (band.newWindow ? " target=\"_blank\"" : "") + "></a>";
    }
    formPage_ = page + "</body></html>";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  int port() const { return port_; }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  bool asked(const std::string& path) {
    const auto all = paths();
    return std::find(all.begin(), all.end(), path) != all.end();
  }

 private:
  static std::string thanksPage() {
    return "<html><head><title>Thanks</title></head><body "
           "style=\"margin:0;background:#ffff00\"></body></html>";
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::string formPage_;
};

// A bundle root like the program's own whose information list names the feedback service: the other
// entries are links to the real bundle's.
fs::path bundleWithFeedbackHost(const fs::path& where, const std::string& host) {
  const fs::path real = fs::absolute(pal::Bundle::mainBundleRoot());
  fs::create_directories(where / "resources");
  for (const auto& entry : fs::directory_iterator(real)) {
    if (entry.path().filename() != "resources") {
      fs::create_directory_symlink(entry.path(), where / entry.path().filename());
    }
  }
  for (const auto& entry : fs::directory_iterator(real / "resources")) {
    if (entry.path().filename() != "Info.plist") {
      fs::create_symlink(entry.path(), where / "resources" / entry.path().filename());
    }
  }
  std::string info = readText(real / "resources/Info.plist");
  const std::string key = "<key>KVPFeedbackServiceHost</key>";
  const std::size_t value = info.find("<string></string>", info.find(key));
  EXPECT_NE(info.find(key), std::string::npos);
  EXPECT_NE(value, std::string::npos);
  info.replace(value, std::string("<string></string>").size(), "<string>" + host + "</string>");
  writeText(where / "resources/Info.plist", info);
  return where;
}

// Registers a recorder as the desktop's application for web addresses, the program's scheme and plain
// files (in this test's own XDG folders); answers the file where it writes each address it is given.
fs::path recordingOpener() {
  const fs::path data = std::getenv("XDG_DATA_HOME");
  const fs::path config = std::getenv("XDG_CONFIG_HOME");
  const fs::path record = data / "opened.txt";
  const fs::path script = data / "record-opened";
  writeText(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
  fs::permissions(script, fs::perms::owner_all);
  const std::string types =
      "x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/kivoplayer;text/plain;"
      "application/octet-stream;";
  writeText(data / "applications/recorder.desktop",
            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                " %u\nMimeType=" + types + "\n");
  std::string defaults = "[Default Applications]\n";
  std::istringstream list(types);
  for (std::string type; std::getline(list, type, ';');) {
    defaults += type + "=recorder.desktop\n";
  }
  writeText(config / "mimeapps.list", defaults);
  return record;
}

bool near(const std::array<std::uint8_t, 4>& pixel, const std::array<std::uint8_t, 3>& rgb, int within) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(pixel[c] - rgb[c]) > within) {
      return false;
    }
  }
  return true;
}

// The middle of the pixels of the colour in the window, if it shows any (at least `least` of them).
std::optional<std::pair<int, int>> findColour(ProgramSession& session,
                                              const std::string& window,
                                              const std::array<std::uint8_t, 3>& rgb,
                                              long least,
                                              int within = 24) {
  const auto shot = session.screenshot(window);
  if (!shot) {
    return std::nullopt;
  }
  long count = 0, sumX = 0, sumY = 0;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) {
      if (near(shot->pixelAt(x, y), rgb, within)) {
        ++count;
        sumX += x;
        sumY += y;
      }
    }
  }
  if (count < least) {
    return std::nullopt;
  }
  return std::make_pair(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

void click(ProgramSession& session, const std::string& window, std::pair<int, int> at) {
  session.run({"xdotool", "mousemove", "--window", window, std::to_string(at.first),
               std::to_string(at.second), "click", "1"});
}

}  // namespace

TEST(FeedbackProgram, OnlyTheServicesOwnPagesLoadInTheWindowAndWebPagesElsewhereGoToTheBrowser) {
  FeedbackService service;
  const std::string self = "http://127.0.0.1:" + std::to_string(service.port());
  const std::string elsewhere = "http://localhost:" + std::to_string(service.port());
  const FeedbackBand fileBand{"#ff0000", {255, 0, 0}, "file:///etc/hostname"};
  const FeedbackBand schemeBand{"#00ff00", {0, 255, 0}, "kivoplayer://open?file=/etc/hostname"};
  const FeedbackBand otherHostBand{"#0000ff", {0, 0, 255}, elsewhere + "/pc/elsewhere"};
  const FeedbackBand newWindowBand{"#ff00ff", {255, 0, 255}, elsewhere + "/pc/popup", true};
  const FeedbackBand ownBand{"#00ffff", {0, 255, 255}, "/pc/thanks"};
  const std::vector<FeedbackBand> bands = {fileBand, schemeBand, otherHostBand, newWindowBand, ownBand};
  // The environment is set before the server's thread starts.
  const fs::path home = std::getenv("HOME");
  setenv(pal::Bundle::kRootEnvironmentVariable,
         bundleWithFeedbackHost(home / "bundle", "127.0.0.1:" + std::to_string(service.port())).c_str(), 1);
  const fs::path opened = recordingOpener();
  service.start(bands);

  ProgramSession session;
  auto program = session.start({vxtest::TestMedia::shared().randomBytes()});
  const auto main = session.findWindow("^noise$", 60s);
  ASSERT_TRUE(main) << program.output();
  ASSERT_TRUE(
      waitUntil([&] { return programtest::count(program.output(), "player error:") > 0; }, 30s, 200ms))
      << program.output();
  // The error scene's Feedback link, in the service's blue.
  std::optional<std::pair<int, int>> link;
  ASSERT_TRUE(waitUntil(
      [&] {
        return (link = findColour(session, *main, {0, 150, 255}, 20, 40)).has_value();
      },
      20s, 200ms))
      << program.output();
  click(session, *main, *link);

  // The service's page in the feedback window, every band on screen.
  std::string window;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& candidate : programtest::windowsOf(session, program.pid())) {
          if (candidate != *main && findColour(session, candidate, ownBand.rgb, 500)) {
            window = candidate;
            return true;
          }
        }
        return false;
      },
      60s, 250ms))
      << program.output();
  EXPECT_TRUE(service.asked("/pc/submit"));

  const auto windowsBefore = programtest::windowsOf(session, program.pid());
  for (const FeedbackBand& band : {fileBand, schemeBand, otherHostBand, newWindowBand}) {
    SCOPED_TRACE(band.href);
    const auto at = findColour(session, window, band.rgb, 500);
    ASSERT_TRUE(at) << "the band is not on screen";
    click(session, window, *at);
  }
  // The two web pages elsewhere reach the browser, in the order clicked.
  ASSERT_TRUE(waitUntil([&] { return programtest::count(readText(opened), "\n") >= 2; }, 20s, 200ms))
      << program.output();
  // Nothing else reached it, and the service's page is still shown: nothing was loaded in its place.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(readText(opened), otherHostBand.href + "\n" + newWindowBand.href + "\n");
  for (const FeedbackBand& band : bands) {
    EXPECT_TRUE(findColour(session, window, band.rgb, 500)) << band.href;
  }
  EXPECT_NE(program.output().find("refused to go to kivoplayer://open"), std::string::npos)
      << program.output();
  EXPECT_EQ(programtest::windowsOf(session, program.pid()), windowsBefore) << "a window opened for a link";

  // A page of the service loads in the window itself.
  click(session, window, *findColour(session, window, ownBand.rgb, 500));
  EXPECT_TRUE(waitUntil(
      [&] {
        return findColour(session, window, {255, 255, 0}, 5000).has_value();
      },
      20s, 200ms))
      << program.output();
  EXPECT_TRUE(service.asked("/pc/thanks"));
  // The pages elsewhere were never fetched (the recorder only notes them).
  EXPECT_FALSE(service.asked("/pc/elsewhere"));
  EXPECT_FALSE(service.asked("/pc/popup"));
  EXPECT_EQ(readText(opened), otherHostBand.href + "\n" + newWindowBand.href + "\n");
  programtest::quitProgram(session, program);
}
