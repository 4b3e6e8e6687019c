#pragma once
// Test support for the HTTP layer: an HTTP server on 127.0.0.1 (a port the system picks) that records
// what it receives, a way to make handlers wait (bounded) until the test lets them go, a log capture, and
// a bounded run of the main run loop for completions delivered on the main queue.

#include <httplib.h>
#include <spdlog/sinks/ostream_sink.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/RunLoop.h"

namespace networktest {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
  httplib::Params params;
  httplib::MultipartFormDataMap files;

  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found != headers.end() ? found->second : std::string();
  }
  bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
};

class TestServer {
 public:
  TestServer() {
    // The logger runs once a request has been read whole and answered, which can be after the client has
    // its answer; every request is counted as it arrives, so that reading what was received waits for the
    // logger of each request that has arrived.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      std::lock_guard lock(mutex_);
      ++arrivedCount_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(
            {request.method, request.path, request.body, request.headers, request.params, request.files});
      }
      arrived_.notify_all();
    });
    // One request per connection, so stopping never waits for an idle kept-alive connection.
    server_.set_keep_alive_max_count(1);
    // Waits until the test lets stalled handlers go (or 10 s pass, so a broken test cannot hang).
    server_.Get("/stall", [this](const httplib::Request& request, httplib::Response& response) {
      const int limitMs = request.has_param("ms") ? std::stoi(request.get_param_value("ms")) : 10000;
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return stallsReleased_; });
      response.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }

  ~TestServer() { stop(); }

  void stop() {
    releaseStalls();
    server_.stop();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  void releaseStalls() {
    {
      std::lock_guard lock(mutex_);
      stallsReleased_ = true;
    }
    released_.notify_all();
  }

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::vector<RecordedRequest> requests() const {
    std::unique_lock lock(mutex_);
    waitForLoggedLocked(lock);
    return requests_;
  }
  // Waits (at most 10 s) until `count` requests have been answered; answers whether they have.
  bool waitForRequests(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
  }
  RecordedRequest lastRequest() const {
    std::unique_lock lock(mutex_);
    waitForLoggedLocked(lock);
    return requests_.empty() ? RecordedRequest{} : requests_.back();
  }

 private:
  // Every request that has arrived is recorded (bounded: 10 s).
  void waitForLoggedLocked(std::unique_lock<std::mutex>& lock) const {
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= arrivedCount_; });
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  mutable std::condition_variable arrived_;
  bool stallsReleased_ = false;
  std::size_t arrivedCount_ = 0;
  std::vector<RecordedRequest> requests_;
};

// Runs the main run loop (the test runs on the main thread) until `done` holds or `limit` passes; answers
// done(). Whatever makes done() true must reach the main queue, as main-queue completions do.
inline bool runMainLoopUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto timedOut = std::make_shared<bool>(false);
  pal::DispatchQueue::main()->asyncAfter(limit, [timedOut] { *timedOut = true; });
  pal::RunLoop::main().runUntil([&] { return done() || *timedOut; });
  return done();
}

// Collects the log lines written while it exists.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) {
    sink_->set_pattern("%l %v");
    MZRLog::addLogger(sink_);
  }
  ~LogCapture() { MZRLog::removeLogger(sink_); }
  // Call once the lines of interest have been written (they are, before a completion is delivered).
  std::string text() {
    sink_->flush();
    return stream_.str();
  }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace networktest
