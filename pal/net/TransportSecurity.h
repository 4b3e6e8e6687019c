#pragma once
// TransportSecurity: the rule every HTTP client of the program follows, the stand-in of the platform's App
// Transport Security. https is used with the peer's certificate checked against the system's CA store and
// its host name checked; plain http is used only to this machine's loopback (127.0.0.0/8, ::1, localhost),
// where the tests' local servers are. TransportGuard applies the rule to a libcurl handle: it refuses a
// plain http address before anything is sent, and any plain http connection (after a redirect, through a
// proxy, or to a name that resolves off the machine) before it opens.

#include <curl/curl.h>
#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>

namespace pal {

class TransportSecurity {
 public:
  // "localhost" (any case, with or without the final dot), an IPv4 address in 127.0.0.0/8, or "::1"
  // (with or without brackets). Names are not resolved.
  static bool isLoopbackHost(std::string_view host);
  // An IPv4 address in 127.0.0.0/8, ::1, or an IPv4-mapped IPv6 address in 127.0.0.0/8.
  static bool isLoopbackAddress(const sockaddr* address);

  // Why the address may not be used, or nothing when it may: a plain http address (as libcurl reads it,
  // scheme guessed when missing) whose host is not a loopback host. Other schemes, and addresses that
  // libcurl cannot read, are left to the client (libcurl refuses them by itself).
  static std::optional<std::string> refusalOf(const std::string& url);

  // The address for a log line: without its query and fragment, which may carry the request's values.
  static std::string addressForLog(const std::string& url);
};

// Applies TransportSecurity to one libcurl handle. The guard must outlive every transfer of the handle.
class TransportGuard {
 public:
  TransportGuard() = default;
  TransportGuard(const TransportGuard&) = delete;
  TransportGuard& operator=(const TransportGuard&) = delete;

  // Only http and https; certificate and host-name checks on (the system's CA store, libcurl's default,
  // for the peer and for an https proxy); every connection's address is checked before it opens.
  void secure(CURL* handle);

  // Set when the guard refused a connection during a transfer of the handle (the transfer then fails with
  // CURLE_COULDNT_CONNECT): what was refused, for the log and the error.
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  static curl_socket_t openSocket(void* guard, curlsocktype purpose, curl_sockaddr* address);

  CURL* handle_ = nullptr;
  std::optional<std::string> refusal_;
};

}  // namespace pal
