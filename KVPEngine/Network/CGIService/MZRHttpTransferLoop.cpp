/*
 * Runs HTTP transfers on one background thread around a curl multi handle. start() and cancel()
 * only queue work under the mutex and wake that thread, which sets up the curl handles, drives
 * them, and ends transfers that are done, cancelled or idle. While the thread runs, active_ and
 * the curl handles belong to it and need no lock. Progress callbacks and completions run on it
 * too, so a slow one holds up every other transfer.
 */
#include "KVPEngine/Network/CGIService/MZRHttpTransferLoop.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/Network/CGIService/MZRMultipartFormData.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/UUID.h"
#include "pal/net/TransportSecurity.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each deleter pairs a curl type with its own free function, so a unique_ptr can own it and an
// early exit from startPending leaks nothing.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// A header field that holds a line break would let a caller's value add fields of its own.
bool isSafeHeaderField(const std::string& name, const std::string& value) {
  auto hasBreak = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
  // A colon in the name would move the point where the field splits into name and value. An empty
  // value is allowed.
  return !name.empty() && name.find(':') == std::string::npos && !hasBreak(name) && !hasBreak(value);
}

// Groups curl's many codes into the smaller set callers know, and a code without a case becomes
// the unknown error. finishDone deals with size limits and security refusals before it asks here.
std::int64_t urlErrorCode(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return MZRURLErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return MZRURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return MZRURLErrorCannotConnectToHost;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return MZRURLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
      return MZRURLErrorBadURL;
    case CURLE_PEER_FAILED_VERIFICATION:
      return MZRURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return MZRURLErrorSecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return MZRURLErrorNetworkConnectionLost;
    case CURLE_WRITE_ERROR:
      return MZRURLErrorCannotWriteToFile;
    case CURLE_ABORTED_BY_CALLBACK:
      return MZRURLErrorCancelled;
    default:
      return MZRURLErrorUnknown;
  }
}

pal::Ref<pal::Error> urlError(std::int64_t code, const std::string& url, const std::string& description) {
  return pal::Error::make(
      MZRURLErrorDomain, code,
      {{pal::kErrorLocalizedDescriptionKey, description}, {MZRURLErrorFailingURLStringKey, url}});
}

}  // namespace

// The cookie share must outlive the easy handles attached to it, which is why the destructor
// clears active_ before these members go.
struct MZRHttpTransferLoop::Handles {
  std::unique_ptr<CURLM, MultiDeleter> multi;
  std::unique_ptr<CURLSH, ShareDeleter> cookies;
};

// The state of one running transfer. curl keeps raw pointers to this object and its error buffer,
// so it must stay at one address. active_ therefore holds it through a unique_ptr.
struct MZRHttpTransferLoop::Active {
  std::uint64_t identifier = 0;
  MZRHttpTransfer transfer;
  // Declared before the easy handle that uses them, so the handle is cleaned up first.
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  pal::TransportGuard guard;
  std::unique_ptr<CURL, EasyDeleter> easy;
  MZRHttpTransferResult result;
  std::ofstream downloadStream;
  std::filesystem::path downloadTemporary;
  Clock::time_point lastActivity = Clock::now();
  Clock::duration idleTimeout{};
  // Stays at or below limit, which lets onBody subtract the two without wrapping round.
  std::uint64_t received = 0;
  std::uint64_t limit = 0;
  bool tooLarge = false;
  // Starting at -1 makes the first report count as a change, even when it is 0 bytes.
  curl_off_t lastDownloaded = -1;
  curl_off_t lastUploaded = -1;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // curl takes a return value other than the offered length as a failure and stops the transfer
  // with a write error.
  static size_t onBody(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<Active*>(context);
    const size_t length = size * count;
    self->lastActivity = Clock::now();
    // Comparing with the room left avoids an overflow in the sum. With a limit of 100 and 90
    // received, 10 more bytes fit and 11 do not.
    if (length > self->limit - self->received) {
      self->tooLarge = true;
      return 0;  // ends the transfer with a write error, reported as too long below
    }
    self->received += length;
    if (self->transfer.downloadFile) {
      self->downloadStream.write(data, static_cast<std::streamsize>(length));
      // The stream is tested after the write, so a full disk ends the transfer here and is
      // reported as a file that cannot be written.
      return self->downloadStream ? length : 0;
    }
    self->result.body.insert(self->result.body.end(), data, data + length);
    return length;
  }

  // curl calls this once per complete header line. The split is at the first colon, so a value
  // such as "10:30" stays whole. Repeated fields are kept as separate entries in the order they
  // arrive.
  static size_t onHeader(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<Active*>(context);
    const size_t length = size * count;
    self->lastActivity = Clock::now();
    std::string line(data, length);
    if (pal::hasPrefix(line, "HTTP/")) {
      self->result.headerFields.clear();  // a redirect or an interim reply starts a new header block
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      self->result.headerFields.emplace_back(pal::trim(line.substr(0, colon)),
                                             pal::trim(line.substr(colon + 1)));
    }
    return length;
  }

  // curl calls this regularly even when nothing moves, so only a changed count may refresh
  // lastActivity. Refreshing it on each call would keep a stalled transfer alive forever. A total
  // of 0 means that the size is not known.
  static int onProgress(void* context,
                        curl_off_t dltotal,
                        curl_off_t dlnow,
                        curl_off_t ultotal,
                        curl_off_t ulnow) {
    auto* self = static_cast<Active*>(context);
    if (dlnow != self->lastDownloaded) {
      self->lastDownloaded = dlnow;
      self->lastActivity = Clock::now();
      if (self->transfer.downloadProgress && dlnow > 0) {
        self->transfer.downloadProgress({dlnow, dltotal});
      }
    }
    if (ulnow != self->lastUploaded) {
      self->lastUploaded = ulnow;
      self->lastActivity = Clock::now();
      if (self->transfer.uploadProgress && ulnow > 0) {
        self->transfer.uploadProgress({ulnow, ultotal});
      }
    }
    // Anything other than 0 would make curl abort the transfer.
    return 0;
  }

  // Feeds a stream part to curl piece by piece. At the end of the stream gcount() is 0, which
  // tells curl that the part is complete.
  static size_t onStreamRead(char* buffer, size_t size, size_t count, void* context) {
    auto* stream = static_cast<std::istream*>(context);
    stream->read(buffer, static_cast<std::streamsize>(size * count));
    return static_cast<size_t>(stream->gcount());
  }
};

// A transfer that starts on https may be redirected to https alone, so it cannot drop to plain
// http, while one that starts on http may move to either. The length check keeps short strings
// away from the comparison, which ignores letter case.
const char* MZRHttpTransferLoop::redirectProtocolsFor(const std::string& url) {
  const bool secure = url.size() >= 8 && pal::toLower(std::string_view(url).substr(0, 8)) == "https://";
  return secure ? "https" : "http,https";
}

// A limit on the request itself wins, even one of 0. Otherwise the default depends on whether the
// response goes to a file or into memory.
std::uint64_t MZRHttpTransferLoop::responseLimitFor(const MZRHttpTransfer& transfer) {
  if (transfer.request.maxResponseBytes) {
    return *transfer.request.maxResponseBytes;
  }
  return transfer.downloadFile ? MZRURLRequest::kMaxDownloadBytes : MZRURLRequest::kMaxAnswerBytes;
}

MZRHttpTransferLoop& MZRHttpTransferLoop::shared() {
  static MZRHttpTransferLoop loop;
  return loop;
}

// The thread starts last, because run() uses the multi handle and the cookie share at once. The
// share gets no lock functions, which is sound only while all handles that use it stay on the loop
// thread.
MZRHttpTransferLoop::MZRHttpTransferLoop() : handles_(std::make_unique<Handles>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  handles_->multi.reset(curl_multi_init());
  handles_->cookies.reset(curl_share_init());
  curl_share_setopt(handles_->cookies.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  thread_ = std::thread([this] { run(); });
}

// The thread must be joined before active_ is touched, since until then the loop may still be
// changing it. Transfers that are still queued are dropped without a completion as well.
MZRHttpTransferLoop::~MZRHttpTransferLoop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) {
    thread_.join();
  }
  // Transfers still running at shutdown end without completions: nobody is left to receive them.
  for (auto& [identifier, active] : active_) {
    // An easy handle has to leave the multi handle before it is cleaned up, which the clear below
    // does.
    curl_multi_remove_handle(handles_->multi.get(), active->easy.get());
  }
  active_.clear();
}

// Returns before the transfer has begun. The completion can even run on the loop thread before the
// caller has stored the identifier.
std::uint64_t MZRHttpTransferLoop::start(MZRHttpTransfer transfer) {
  std::uint64_t identifier;
  {
    std::lock_guard lock(mutex_);
    identifier = nextIdentifier_++;
    pending_.emplace_back(identifier, std::move(transfer));
  }
  wake();
  return identifier;
}

// Only records the wish. The completion comes later from the loop thread with a cancelled error,
// and an identifier that has already ended is ignored.
void MZRHttpTransferLoop::cancel(std::uint64_t identifier) {
  {
    std::lock_guard lock(mutex_);
    cancels_.push_back(identifier);
  }
  wake();
}

// This is the multi call that curl allows from other threads. A wake-up sent while the loop is
// busy is not lost, as it makes the next poll return at once.
void MZRHttpTransferLoop::wake() {
  curl_multi_wakeup(handles_->multi.get());
}

// Queued transfers are started before cancels are handled, so a cancel can find a transfer queued
// before this pass. Finished transfers are collected before the idle check, so a response that has
// just completed is not reported as timed out.
void MZRHttpTransferLoop::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        return;
      }
    }
    startPending();
    cancelPending();
    int running = 0;
    curl_multi_perform(handles_->multi.get(), &running);
    finishDone();
    expireIdle();
    // Wake at least every 50 ms to check idle time-outs; new work and cancels wake the poll at once.
    curl_multi_poll(handles_->multi.get(), nullptr, 0, 50, nullptr);
  }
}

void MZRHttpTransferLoop::startPending() {
  std::vector<std::pair<std::uint64_t, MZRHttpTransfer>> pending;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out keeps the lock short. Completions called further down may then call
    // start(), which takes the same mutex.
    pending.swap(pending_);
  }
  for (auto& [identifier, transfer] : pending) {
    auto active = std::make_unique<Active>();
    active->identifier = identifier;
    active->transfer = std::move(transfer);
    // The reference points into active, so it may be taken only after the transfer has been moved
    // there.
    const MZRURLRequest& request = active->transfer.request;
    if (auto refusal = pal::TransportSecurity::refusalOf(request.URL)) {
      MZR_LOG_ERROR("HttpRequest " + *refusal);
      MZRHttpTransferResult result;
      result.error = urlError(MZRURLErrorAppTransportSecurityRequiresSecureConnection, request.URL, *refusal);
      // finish() works on entries of active_, and this transfer never became one, so its
      // completion is called directly.
      active->transfer.completion(std::move(result));
      continue;
    }
    CURL* easy = curl_easy_init();
    active->easy.reset(easy);

    curl_easy_setopt(easy, CURLOPT_URL, request.URL.c_str());
    active->guard.secure(easy);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(request.URL));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    // Keeps curl from using signals for its time-outs, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
    // finishDone gets back from a curl message to its transfer through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, active.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Active::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, active.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Active::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, active.get());
    // Progress reporting is off by default in curl, and without this line onProgress would never
    // be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Active::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, active.get());
    // An announced length above the limit fails before the body comes; the body callback counts the rest.
    active->limit = responseLimitFor(active->transfer);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(active->limit));

    // This is a limit on silence, not on total time: a long download may run for as long as its
    // bytes keep moving. Zero or a negative value becomes 60 seconds.
    const double seconds = request.timeoutInterval > 0 ? request.timeoutInterval : 60.0;
    active->idleTimeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Rounding up keeps tiny values from becoming 0, which curl would read as its own default. For
    // instance 0.0004 seconds is 0.4 ms and becomes 1.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(seconds * 1000)));

    if (request.HTTPShouldHandleCookies) {
      // Transfers that handle cookies share one store in memory, so a cookie set by one response
      // goes out with later matching requests.
      curl_easy_setopt(easy, CURLOPT_SHARE, handles_->cookies.get());
      curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }

    // A field name with nothing after the colon removes the field. Otherwise curl may announce a
    // larger body with Expect and wait for the server's reply before sending it.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : request.headerFields) {
      if (!isSafeHeaderField(name, value)) {
        MZR_LOG_WARN(pal::format("HttpRequest dropped a header field with a line break or bad name"));
        continue;
      }
      // "Name;" is how curl sends a field with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headers = curl_slist_append(headers, line.c_str());
    }
    // curl does not copy the list, so active must own it until the transfer has ended.
    active->headers.reset(headers);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    // A multipart body takes precedence over HTTPMethod and HTTPBody, and curl sends it as a POST.
    if (request.multipartBody) {
      curl_mime* mime = curl_mime_init(easy);
      active->mime.reset(mime);
      for (const MZRMultipartFormData::Part& part : request.multipartBody->parts()) {
        curl_mimepart* field = curl_mime_addpart(mime);
        if (part.name) {
          curl_mime_name(field, part.name->c_str());
        }
        switch (part.source) {
          // Data parts are copied by curl at this point, whereas files and streams are read while
          // the body is being sent.
          case MZRMultipartFormData::Part::Source::Data:
            curl_mime_data(field, reinterpret_cast<const char*>(part.data.data()), part.data.size());
            break;
          case MZRMultipartFormData::Part::Source::File:
            curl_mime_filedata(field, part.filePath.c_str());
            break;
          case MZRMultipartFormData::Part::Source::Stream:
            curl_mime_data_cb(field, part.length, &Active::onStreamRead, nullptr, nullptr, part.stream.get());
            break;
        }
        // This must follow the source, because curl_mime_filedata sets the file's own base name
        // and a name given here replaces it.
        if (part.fileName) {
          curl_mime_filename(field, part.fileName->c_str());
        }
        if (part.mimeType) {
          curl_mime_type(field, part.mimeType->c_str());
        }
        if (!part.headers.empty()) {
          curl_slist* partHeaders = nullptr;
          for (const auto& [name, value] : part.headers) {
            if (isSafeHeaderField(name, value)) {
              partHeaders = curl_slist_append(partHeaders, (name + ": " + value).c_str());
            }
          }
          // The last argument hands the list to the part, which frees it, so there is no owner for
          // it here.
          curl_mime_headers(field, partHeaders, 1);
        }
      }
      curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
      // A limit of 0 leaves the sending speed alone.
      if (auto limit = request.multipartBody->maxSendBytesPerSecond()) {
        curl_easy_setopt(easy, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(limit));
      }
    } else if (request.HTTPMethod == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      if (request.HTTPMethod == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
      } else {
        // This changes just the method word of the request. The body set below is still sent with
        // it.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.HTTPMethod.c_str());
      }
      // The explicit size lets the body contain zero bytes, which would otherwise end it early.
      // curl reads the bytes in place, so HTTPBody must not change while the transfer runs.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.HTTPBody.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.HTTPBody.data());
    }

    if (active->transfer.downloadFile) {
      const auto& destination = *active->transfer.downloadFile;
      // The data first goes to a file beside the destination, so a partial download never appears
      // under the final name and the later rename stays within one directory. The UUID keeps two
      // downloads to the same destination apart.
      active->downloadTemporary = destination;
      active->downloadTemporary += ".download-" + pal::UUID().string();
      active->downloadStream.open(active->downloadTemporary, std::ios::binary | std::ios::trunc);
      if (!active->downloadStream) {
        MZRHttpTransferResult result;
        result.error = urlError(MZRURLErrorCannotWriteToFile, request.URL, "cannot create the download file");
        active->transfer.completion(std::move(result));
        continue;
      }
    }

    // Idle time counts from here, so the setup above does not use up part of it.
    active->lastActivity = Clock::now();
    curl_multi_add_handle(handles_->multi.get(), easy);
    active_.emplace(identifier, std::move(active));
  }
}

void MZRHttpTransferLoop::cancelPending() {
  std::vector<std::uint64_t> cancels;
  {
    std::lock_guard lock(mutex_);
    cancels.swap(cancels_);
  }
  for (std::uint64_t identifier : cancels) {
    auto found = active_.find(identifier);
    // The transfer may have finished already, or an earlier cancel in this batch may have ended
    // it.
    if (found == active_.end()) {
      continue;
    }
    MZRHttpTransferResult result;
    result.error = urlError(MZRURLErrorCancelled, found->second->transfer.request.URL, "cancelled");
    // The callback gets the error alone, without the bytes received so far. finish() erases the
    // entry, so found must not be used after this.
    finish(*found->second, std::move(result));
  }
}

// Turns each finished curl handle into a result. All that is needed from the message is read
// before finish(), because removing the handle makes the message invalid.
void MZRHttpTransferLoop::finishDone() {
  int remaining = 0;
  while (CURLMsg* message = curl_multi_info_read(handles_->multi.get(), &remaining)) {
    if (message->msg != CURLMSG_DONE) {
      continue;
    }
    Active* active = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&active));
    if (!active) {
      continue;
    }
    MZRHttpTransferResult result = std::move(active->result);
    curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &result.statusCode);
    const std::string& url = active->transfer.request.URL;
    // The order of these checks matters. When onBody stops an overlong response, curl reports a
    // plain write error, which would otherwise pass for a disk problem.
    if (active->tooLarge || message->data.result == CURLE_FILESIZE_EXCEEDED) {
      result.error = urlError(MZRURLErrorDataLengthExceedsMaximum, url,
                              pal::format("The response is longer than %llu bytes.",
                                          static_cast<unsigned long long>(active->limit)));
      result.body.clear();
    } else if (const auto& refusal = active->guard.refusal()) {
      MZR_LOG_ERROR("HttpRequest " + *refusal);
      result.error = urlError(MZRURLErrorAppTransportSecurityRequiresSecureConnection, url, *refusal);
    } else if (message->data.result != CURLE_OK) {
      std::string detail =
          active->errorBuffer[0] ? active->errorBuffer : curl_easy_strerror(message->data.result);
      result.error = urlError(urlErrorCode(message->data.result), url, detail);
    } else if (!isAcceptableStatusCode(result.statusCode)) {
      // The transfer itself worked, so the body stays in the result and is also put in the error,
      // where a caller can read what the server said.
      result.error = pal::Error::make(
          MZRURLErrorDomain, MZRURLErrorBadServerResponse,
          {{pal::kErrorLocalizedDescriptionKey, pal::format("Request failed: status %ld", result.statusCode)},
           {MZRURLErrorFailingURLStringKey, url},
           {MZRURLErrorStatusCodeKey, static_cast<std::int64_t>(result.statusCode)},
           {MZRURLErrorResponseDataKey, result.body}});
    }
    finish(*active, std::move(result));
  }
}

void MZRHttpTransferLoop::expireIdle() {
  const auto now = Clock::now();
  // Expired transfers are collected first, because finish() erases from active_ and would break
  // the loop over it. Completions cannot disturb the list, since start() and cancel() only queue.
  // With the 50 ms poll, a 15 second limit normally fires within about 15.05 seconds.
  std::vector<Active*> expired;
  for (auto& [identifier, active] : active_) {
    if (now - active->lastActivity > active->idleTimeout) {
      expired.push_back(active.get());
    }
  }
  for (Active* active : expired) {
    MZRHttpTransferResult result;
    result.error = urlError(MZRURLErrorTimedOut, active->transfer.request.URL, "The request timed out.");
    finish(*active, std::move(result));
  }
}

// The common end for transfers that were added to the multi handle, whether they succeeded,
// failed, expired or were cancelled. The active reference is dead once its node is reset, so
// nothing after that may use it.
void MZRHttpTransferLoop::finish(Active& active, MZRHttpTransferResult result) {
  curl_multi_remove_handle(handles_->multi.get(), active.easy.get());
  if (active.transfer.downloadFile) {
    // Closing writes out what the stream still buffers, so it has to come before the rename.
    active.downloadStream.close();
    std::error_code ec;
    if (!result.error) {
      std::filesystem::rename(active.downloadTemporary, *active.transfer.downloadFile, ec);
      if (ec) {
        result.error = urlError(MZRURLErrorCannotWriteToFile, active.transfer.request.URL, ec.message());
      } else {
        result.downloadedFile = *active.transfer.downloadFile;
      }
    }
    // Tested again because the rename itself may have failed. In either case the temporary file is
    // removed.
    if (result.error) {
      std::filesystem::remove(active.downloadTemporary, ec);
    }
  }
  // Take the transfer out before its completion runs, so the completion may start new transfers.
  auto node = active_.extract(active.identifier);
  auto completion = std::move(node.mapped()->transfer.completion);
  // Frees the curl handle, header list and body before the completion runs, so a long completion
  // does not keep them.
  node.mapped().reset();
  if (completion) {
    completion(std::move(result));
  }
}
