#pragma once
// Test support for the browser windows: a page server on 127.0.0.1 (cpp-httplib, a port the system picks)
// that records the forms posted to it, and a GTK fixture that runs the desktop's web engine on the
// virtual display.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/gtk/WebKitWebViewEngine.h"
#include "tests/support/GtkDisplayTest.h"

namespace browsertest {

class PageServer {
 public:
  PageServer() {
    server_.Get("/page", [](const httplib::Request& request, httplib::Response& response) {
      const std::string title = request.has_param("title") ? request.get_param_value("title") : "A page";
      response.set_content(
          "<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>",
          "text/html; charset=utf-8");
    });
    server_.Get("/untitled", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><body><p>no title</p></body></html>", "text/html");
    });
    server_.Get("/opener", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(
          "<html><head><title>Opener</title></head><body>"
          "<a id=\"link\" target=\"_blank\" href=\"/page?title=Opened\">open</a></body></html>",
          "text/html");
    });
    server_.Post("/submit", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        std::map<std::string, std::vector<std::string>> fields;
        for (const auto& [name, value] : request.params) {
          fields[name].push_back(value);
        }
        posts_.push_back({request.get_header_value("Content-Type"), std::move(fields)});
      }
      response.set_content("<html><head><title>Received</title></head><body>ok</body></html>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PageServer() { stop(); }

  void stop() {
    server_.stop();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

  struct Post {
    std::string contentType;
    std::map<std::string, std::vector<std::string>> fields;
  };
  std::vector<Post> posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Post> posts_;
};

// A port on 127.0.0.1 where nothing listens (the server that had it is gone).
inline int closedPort() {
  PageServer server;
  const int port = server.port();
  server.stop();
  return port;
}

class WebEngineTest : public testsupport::GtkDisplayTest {
 protected:
  static void SetUpTestSuite() {
    // The virtual display has no GPU: the engine's software compositing would only slow the tests down.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    // No accessibility bus: the test's runtime folder has none for the sandbox to pass on.
    setenv("GTK_A11Y", "none", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // Tests run in parallel on one virtual display, where the engine's sandbox (bubblewrap) still looks for
    // an accessibility bus in the test's runtime folder and fails to start: only these tests run the
    // engine without its sandbox. The product keeps it.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    GtkDisplayTest::SetUpTestSuite();
  }
  WebEngineTest() { pal::gtk::WebKitWebViewEngine::install(); }
  ~WebEngineTest() override { pal::WebView::setEngineFactory(nullptr); }

  // A page loads in the engine's own processes: waits give it 20 seconds.
  template <class Done>
  bool iterateUntil(Done done, int seconds = 20) {
    return GtkDisplayTest::iterateUntil(done, seconds);
  }

  pal::gtk::MainLoopSource loopSource;
  PageServer server;
};

}  // namespace browsertest
