#pragma once
// MZRHttpTransferLoop: the one thread that moves the bytes of every HTTP transfer, through a libcurl multi
// handle. It applies each request's idle time-out, cookie setting and response-size limit, and the
// program's transport rule (pal::TransportGuard: https verified, plain http only to this machine's
// loopback); follows redirects (never from https to http), reports progress, and hands each outcome to the
// transfer's completion on its own thread.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KVPEngine/Network/CGIService/MZRURLRequest.h"
#include "pal/foundation/Error.h"

// Errors of the transport, in the platform's URL error domain with its codes.
inline constexpr char MZRURLErrorDomain[] = "NSURLErrorDomain";
enum MZRURLErrorCode : std::int64_t {
  MZRURLErrorUnknown = -1,
  MZRURLErrorCancelled = -999,
  MZRURLErrorBadURL = -1000,
  MZRURLErrorTimedOut = -1001,
  MZRURLErrorUnsupportedURL = -1002,
  MZRURLErrorCannotFindHost = -1003,
  MZRURLErrorCannotConnectToHost = -1004,
  // Plain http to a host off this machine (pal/net/TransportSecurity.h), refused before it is sent.
  MZRURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
  MZRURLErrorNetworkConnectionLost = -1005,
  MZRURLErrorBadServerResponse = -1011,
  MZRURLErrorDataLengthExceedsMaximum = -1103,
  MZRURLErrorCannotWriteToFile = -3003,
  MZRURLErrorSecureConnectionFailed = -1200,
  MZRURLErrorServerCertificateUntrusted = -1202,
};
// User-info keys of transport errors.
inline constexpr char MZRURLErrorFailingURLStringKey[] = "NSErrorFailingURLStringKey";
inline constexpr char MZRURLErrorStatusCodeKey[] = "statusCode";
inline constexpr char MZRURLErrorResponseDataKey[] = "responseData";

struct MZRHttpTransferResult {
  long statusCode = 0;
  std::vector<std::pair<std::string, std::string>> headerFields;
  pal::Bytes body;
  // Set for a download that finished: where the bytes were written.
  std::optional<std::filesystem::path> downloadedFile;
  pal::Ref<pal::Error> error;
};

struct MZRHttpTransfer {
  MZRURLRequest request;
  std::function<void(const MZRHttpProgress&)> uploadProgress;
  std::function<void(const MZRHttpProgress&)> downloadProgress;
  // For a download: the file the body goes to (written beside it and renamed into place).
  std::optional<std::filesystem::path> downloadFile;
  // Runs on the loop's thread when the transfer has ended, exactly once.
  std::function<void(MZRHttpTransferResult)> completion;
};

class MZRHttpTransferLoop {
 public:
  static MZRHttpTransferLoop& shared();

  MZRHttpTransferLoop();
  ~MZRHttpTransferLoop();
  MZRHttpTransferLoop(const MZRHttpTransferLoop&) = delete;
  MZRHttpTransferLoop& operator=(const MZRHttpTransferLoop&) = delete;

  // Queues the transfer and answers its identifier. An address that is not http or https fails at once
  // (on the loop's thread) with an unsupported-URL error; a plain http address whose host is not a
  // loopback host fails there too, logged, without any connection, with
  // MZRURLErrorAppTransportSecurityRequiresSecureConnection (so does a redirect that leads there).
  std::uint64_t start(MZRHttpTransfer transfer);
  // The transfer ends with the cancelled error; nothing happens when it has ended already.
  void cancel(std::uint64_t identifier);

  // The schemes a redirect of this address may lead to: an https request never goes on over plain http.
  static const char* redirectProtocolsFor(const std::string& url);
  // The body limit that applies to the transfer (MZRURLRequest::maxResponseBytes).
  static std::uint64_t responseLimitFor(const MZRHttpTransfer& transfer);

  // Status codes outside 200-299 count as failures of the transfer (bad server response).
  static bool isAcceptableStatusCode(long statusCode) { return statusCode >= 200 && statusCode < 300; }

 private:
  struct Active;
  void run();
  void startPending();
  void cancelPending();
  void finish(Active& active, MZRHttpTransferResult result);
  void finishDone();
  void expireIdle();
  void wake();

  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, MZRHttpTransfer>> pending_;  // guarded by mutex_
  std::vector<std::uint64_t> cancels_;                              // guarded by mutex_
  std::uint64_t nextIdentifier_ = 1;                                // guarded by mutex_
  bool stopping_ = false;                                           // guarded by mutex_

  // Owned by the loop's thread.
  struct Handles;
  std::unique_ptr<Handles> handles_;
  std::map<std::uint64_t, std::unique_ptr<Active>> active_;
  std::thread thread_;
};
