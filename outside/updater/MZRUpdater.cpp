/*
 * Fetches a small JSON feed and compares its version with the running one. A check first validates
 * the address on the caller's thread, then waits for any earlier worker and starts a new one,
 * which does the transfer and parsing without the lock and takes it only to store the outcome. The
 * feed setting, the results and the worker handle share one mutex, so callers can read them while
 * a check runs.
 */
#include "outside/updater/MZRUpdater.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "pal/foundation/Bundle.h"
#include "pal/net/TransportSecurity.h"

namespace {

constexpr long kTimeoutSeconds = 20;
constexpr std::size_t kMaxFeedBytes = 64 * 1024;

// libcurl calls this for each piece of the body. Returning fewer bytes than it offered aborts the
// transfer, so body never grows beyond 65536 bytes; exactly that many still pass.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto* body = static_cast<std::string*>(target);
  const std::size_t bytes = size * count;
  if (body->size() + bytes > kMaxFeedBytes) {
    return 0;  // a feed this large is not ours: the transfer fails
  }
  body->append(data, bytes);
  return bytes;
}

// Splits at the dots, so "1.0.3.1022" gives 1, 0, 3, 1022. std::stol reads leading digits only, so
// "3beta" counts as 3; a part without a number, or one too large for a long, counts as 0.
std::vector<long> versionNumbers(const std::string& version) {
  std::vector<long> numbers;
  std::stringstream stream(version);
  std::string part;
  while (std::getline(stream, part, '.')) {
    try {
      numbers.push_back(std::stol(part));
    } catch (...) {
      numbers.push_back(0);
    }
  }
  return numbers;
}

}  // namespace

MZRUpdater& MZRUpdater::standardUpdater() {
  static MZRUpdater* updater = new MZRUpdater();  // lives as long as the process; never torn down at exit
  return *updater;
}

// The worker uses this object, so it has to finish before the members go away.
MZRUpdater::~MZRUpdater() {
  waitUntilIdle();
}

void MZRUpdater::setFeedURL(std::optional<std::string> url) {
  std::lock_guard lock(mutex_);
  feedURL_ = std::move(url);
  // Set even when url is empty, so that passing nothing switches checks off instead of falling
  // back to the Info.plist.
  feedOverridden_ = true;
}

std::optional<std::string> MZRUpdater::feedURL() const {
  std::lock_guard lock(mutex_);
  if (feedOverridden_) {
    return feedURL_;
  }
  const pal::Value value = pal::Bundle::mainBundle()->objectForInfoDictionaryKey("MZRUpdaterFeedURL");
  const std::string* text = value.asString();
  if (!text || text->empty()) {
    return std::nullopt;
  }
  return *text;
}

void MZRUpdater::autoCheckUpdate() {
  check(false);
}

void MZRUpdater::activeCheckUpdate() {
  check(true);
}

void MZRUpdater::check(bool userInitiated) {
  const auto url = feedURL();
  if (!url) {
    return;
  }
  // Only web addresses: a feed never names a local file or another protocol.
  if (url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0) {
    std::lock_guard lock(mutex_);
    lastError_ = "the feed address is not an http or https address";
    return;
  }
  // What the feed answers decides what the program offers to install: https, or http to this machine only.
  if (auto refusal = pal::TransportSecurity::refusalOf(*url)) {
    std::fprintf(stderr, "player updater: %s\n", refusal->c_str());
    std::lock_guard lock(mutex_);
    lastError_ = *refusal;
    return;
  }
  // Assigning to a thread that is still joinable would terminate the process. A check requested
  // during another therefore blocks its caller until the first one ends.
  waitUntilIdle();
  const std::string current = pal::Bundle::mainBundle()->shortVersion().value_or("0");
  // Counted only once the address has passed, so refused or missing feeds leave the count alone.
  checksStarted_.fetch_add(1);
  std::lock_guard lock(mutex_);
  worker_ = std::thread(&MZRUpdater::runCheck, this, *url, current, userInitiated);
}

void MZRUpdater::waitUntilIdle() {
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    // The handle is moved out under the lock but joined after it is released: runCheck needs the
    // same mutex to store its result, and joining while holding it would deadlock.
    worker = std::move(worker_);
  }
  if (worker.joinable()) {
    worker.join();
  }
}

void MZRUpdater::runCheck(std::string url, std::string currentVersion, bool userInitiated) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  std::string body;
  std::optional<std::string> error;
  if (!curl) {
    error = "cannot start a transfer";
  } else {
    // Must outlive the transfer, since its refusal is read afterwards.
    pal::TransportGuard guard;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    guard.secure(curl.get());
    // A redirect is not followed; its 3xx status ends up as an error below.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTimeoutSeconds);
    // Keeps libcurl from using signals for timeouts, which is unsuitable on a worker thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Asked first, so that the specific reason is recorded and not curl's general error text.
    if (guard.refusal()) {
      std::fprintf(stderr, "player updater: %s\n", guard.refusal()->c_str());
      error = *guard.refusal();
    } else if (code != CURLE_OK) {
      error = curl_easy_strerror(code);
    } else if (status != 200) {
      error = "the feed answered HTTP " + std::to_string(status);
    }
  }
  std::optional<std::string> newest;
  if (!error) {
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // ends in the error below. An exception escaping this thread would end the process.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object() && json.contains("app_version") && json["app_version"].is_string()) {
      newest = json["app_version"].get<std::string>();
    } else {
      error = "the feed's answer has no app_version";
    }
  }
  std::lock_guard lock(mutex_);
  // A successful check clears the previous error.
  lastError_ = error;
  if (newest && isNewerVersion(*newest, currentVersion)) {
    // Compared before the new value is stored: an automatic check that finds the same version
    // again stays silent, while one the user asked for repeats the message.
    const bool announce = availableVersion_ != newest || userInitiated;
    availableVersion_ = newest;
    if (announce) {
      std::fprintf(stderr, "A newer version of the player is available: %s (this is %s)\n", newest->c_str(),
                   currentVersion.c_str());
    }
  } else if (newest) {
    // The feed no longer offers anything newer, so an earlier find is dropped. After a failed
    // check newest is empty and the earlier find stays.
    availableVersion_.reset();
  }
}

std::optional<std::string> MZRUpdater::availableVersion() const {
  std::lock_guard lock(mutex_);
  return availableVersion_;
}

std::optional<std::string> MZRUpdater::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

bool MZRUpdater::isNewerVersion(const std::string& a, const std::string& b) {
  const auto left = versionNumbers(a);
  const auto right = versionNumbers(b);
  const std::size_t count = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < count; ++i) {
    // A missing part counts as 0, so "1.0" equals "1.0.0" and neither is newer. For "1.10" against
    // "1.9" the first parts tie and 10 > 9 decides.
    const long x = i < left.size() ? left[i] : 0;
    const long y = i < right.size() ? right[i] : 0;
    if (x != y) {
      return x > y;
    }
  }
  return false;
}
