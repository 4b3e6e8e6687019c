/*
 * Runs an HTTP exchange with libcurl on a global queue and hands the outcome back on the main
 * queue. start marks the request as loading and queues perform with a copy of request_; perform
 * fills either the error or the response and data, and complete then takes out the completion and
 * calls it. loading_ and completionBlock_ link these steps under the mutex, and cancel works by
 * clearing both.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynHttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "pal/dispatch/DispatchQueue.h"

namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl needs its global setup before any handle is made, and workers may arrive here at the
// same time.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  pal::Bytes bytes;
  bool tooLong = false;
};

// Returning less than length makes curl abort the transfer, and tooLong lets perform tell this
// from other write errors. An answer of exactly 16777216 bytes still passes; one byte more ends
// it.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
  auto& sink = *static_cast<Sink*>(context);
  const std::size_t length = size * count;
  if (sink.bytes.size() + length > VynHttpRequest::kMaxResponseLength) {
    sink.tooLong = true;
    return 0;
  }
  sink.bytes.insert(sink.bytes.end(), data, data + length);
  return length;
}

pal::Ref<pal::Error> transportError(std::int64_t code, const std::string& description) {
  return pal::Error::make(kVynHttpTransportErrorDomain, code,
                          {{pal::kErrorLocalizedDescriptionKey, pal::Value(description)}});
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

pal::Ref<VynHttpRequest> VynHttpRequest::initWithUrlRequest(VynUrlRequest request,
                                                            CompletionBlock completion) {
  auto made = std::make_shared<VynHttpRequest>();
  made->request_ = std::move(request);
  made->completionBlock_ = std::move(completion);
  return made;
}

// Only nullopt selects the link's crash address; an empty string is used as given. If the link has
// none either, the URL stays empty and the failure surfaces in perform, through the completion.
pal::Ref<VynHttpRequest> VynHttpRequest::initWithUrlString(const std::optional<std::string>& url,
                                                           const std::optional<pal::Bytes>& requestData,
                                                           CompletionBlock completion) {
  VynUrlRequest request;
  request.url =
      url ? *url : VynCrashModuleLink::shared()->targetUrl(VynCrashModuleLink::kCrashUrl).value_or("");
  request.method = "POST";
  request.timeout = std::chrono::seconds(120);
  const auto model = VynModelBase::getDefualtAnaModel();
  request.headers = {{"pid", model->appId()}, {"pver", model->appVersion()}, {"bid", model->bundleId()}};
  if (lowercase(request.url).starts_with("https:")) {
    request.headers.emplace_back("tls", "1");
  }
  request.body = requestData;
  return initWithUrlRequest(std::move(request), std::move(completion));
}

bool VynHttpRequest::isLoading() const {
  std::lock_guard lock(mutex_);
  return loading_;
}

void VynHttpRequest::start() {
  {
    std::lock_guard lock(mutex_);
    // complete and cancel both clear the completion, so a request that has finished or been
    // cancelled cannot be started again.
    if (loading_ || !completionBlock_) {
      return;
    }
    loading_ = true;
  }
  sendUrlConnectionRequest();
}

void VynHttpRequest::cancel() {
  std::lock_guard lock(mutex_);
  if (loading_) {
    loading_ = false;
    completionBlock_ = nullptr;
  }
}

void VynHttpRequest::sendUrlConnectionRequest() {
  auto self = sharedFrom<VynHttpRequest>();
  pal::DispatchQueue::global()->async([self, request = request_] {
    // The results sit behind shared pointers so that the block for the main queue can be copied
    // without copying an answer of up to 16 MiB.
    auto data = std::make_shared<std::optional<pal::Bytes>>();
    auto response = std::make_shared<std::optional<VynUrlResponse>>();
    auto error = std::make_shared<pal::Ref<pal::Error>>();
    perform(request, *data, *response, *error);
    pal::DispatchQueue::main()->async(
        [self, data, response, error] { self->complete(*data, *response, *error); });
  });
}

void VynHttpRequest::complete(const std::optional<pal::Bytes>& data,
                              const std::optional<VynUrlResponse>& response,
                              const pal::Ref<pal::Error>& error) {
  CompletionBlock block;
  {
    std::lock_guard lock(mutex_);
    if (loading_) {
      // A moved-from std::function has an unspecified state, so it is cleared explicitly for the
      // test in start. The call comes after unlocking, so the completion may use isLoading or
      // cancel.
      block = std::move(completionBlock_);
      completionBlock_ = nullptr;
    }
    loading_ = false;
  }
  if (block) {
    block(data, response, error);
  }
}

// On failure only error is set; on success only response and data are. An HTTP error status is no
// failure here: a 404 yields statusCode 404, its body and a null error.
void VynHttpRequest::perform(const VynUrlRequest& request,
                             std::optional<pal::Bytes>& data,
                             std::optional<VynUrlResponse>& response,
                             pal::Ref<pal::Error>& error) {
  initCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    error = transportError(CURLE_FAILED_INIT, "cannot start an HTTP exchange");
    return;
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  auto addHeader = [&headers](const std::string& line) {
    // On success the result is usually the same head pointer, so the old ownership is released
    // first; a plain reset would free the list just extended. On null the old list stays owned.
    curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
    if (extended != nullptr) {
      headers.release();
      headers.reset(extended);
    }
  };
  for (const auto& [name, value] : request.headers) {
    addHeader(name + ": " + value);
  }
  addHeader("Expect:");  // the body goes at once, without waiting for a 100 Continue

  Sink sink;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // Keeps curl from using signals for timeouts, which is not safe on worker threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  if (request.method == "POST") {
    const pal::Bytes empty;
    const pal::Bytes& body = request.body ? *request.body : empty;
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The explicit size lets the body contain zero bytes. An empty body passes "" with size 0,
    // because a null pointer would make curl ask a read callback for data.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // The request outlives the transfer, so curl may read the body in place.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
  } else if (request.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    error = sink.tooLong ? transportError(code, "the answer is too long")
                         : transportError(code, curl_easy_strerror(code));
    return;
  }
  long status = 0;
  curl_off_t length = -1;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  response = VynUrlResponse{status, static_cast<std::int64_t>(length)};
  data = std::move(sink.bytes);
}
