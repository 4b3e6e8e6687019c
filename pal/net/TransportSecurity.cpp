/*
 * Judges plain http at two moments: refusalOf reads the address text before a transfer, and
 * openSocket looks at the numeric address when libcurl asks for a socket. The second look is
 * needed because a redirect or a resolved name can lead somewhere the text does not show. secure()
 * installs the callback with the guard itself as its context, so it has to be called before the
 * transfer whose refusal() is read afterwards.
 */
#include "pal/net/TransportSecurity.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "pal/foundation/StringUtils.h"

namespace pal {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Flags with which libcurl itself reads CURLOPT_URL, so the host judged here is the one it connects to.
constexpr unsigned int kCurlUrlFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

// curl_url_get hands over an allocated text that curl_free must release. The owner holds it while
// the copy is made, so it is freed even if that copy throws.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) {
    return std::nullopt;
  }
  std::unique_ptr<char, CurlTextDeleter> owned(text);
  return std::string(text);
}

bool isLoopbackIPv4(const in_addr& address) {
  return (ntohl(address.s_addr) >> 24) == 127;
}

bool isPlainHttp(std::string_view url) {
  return url.size() >= 7 && pal::toLower(url.substr(0, 7)) == "http://";
}

std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  // For a family other than the two above the zeroed buffer stays empty, and the message gives the
  // family's number instead.
  return text[0] ? text : "an address of family " + std::to_string(address->sa_family);
}

}  // namespace

bool TransportSecurity::isLoopbackHost(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string lower = pal::toLower(host);
  if (lower == "localhost" || lower == "localhost.") {
    return true;
  }
  in_addr v4{};
  // inet_pton takes only the four-part form of IPv4, so "127.1" fails here, fails as IPv6 too, and
  // does not count as loopback.
  if (inet_pton(AF_INET, lower.c_str(), &v4) == 1) {
    return isLoopbackIPv4(v4);
  }
  in6_addr v6{};
  return inet_pton(AF_INET6, lower.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool TransportSecurity::isLoopbackAddress(const sockaddr* address) {
  if (!address) {
    return false;
  }
  if (address->sa_family == AF_INET) {
    return isLoopbackIPv4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
  }
  if (address->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) {
      return true;
    }
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      in_addr v4{};
      std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
      return isLoopbackIPv4(v4);
    }
  }
  return false;
}

std::optional<std::string> TransportSecurity::refusalOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), kCurlUrlFlags) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
  if (!scheme || pal::toLower(*scheme) != "http") {
    return std::nullopt;
  }
  const std::string host = urlPart(parsed.get(), CURLUPART_HOST).value_or("");
  if (isLoopbackHost(host)) {
    return std::nullopt;
  }
  return "plain http to " + (host.empty() ? std::string("a missing host") : host) +
         " is refused (only https, or http to this machine's loopback): " + addressForLog(url);
}

std::string TransportSecurity::addressForLog(const std::string& url) {
  // Without either mark find_first_of gives npos, and the whole address is kept.
  return url.substr(0, url.find_first_of("?#"));
}

void TransportGuard::secure(CURL* handle) {
  // openSocket asks this handle for its current address. An earlier refusal is cleared so that
  // refusal() does not speak of a former use.
  handle_ = handle;
  refusal_.reset();
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &TransportGuard::openSocket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
}

curl_socket_t TransportGuard::openSocket(void* context, curlsocktype purpose, curl_sockaddr* address) {
  auto* guard = static_cast<TransportGuard*>(context);
  // The address being connected to is the one libcurl follows now (after a redirect, the new one).
  char* current = nullptr;
  curl_easy_getinfo(guard->handle_, CURLINFO_EFFECTIVE_URL, &current);
  const std::string url = current ? current : "";
  if (purpose == CURLSOCKTYPE_IPCXN && isPlainHttp(url) &&
      !TransportSecurity::isLoopbackAddress(&address->addr)) {
    // One name can resolve to several addresses that libcurl tries in turn; the first refusal is
    // the one reported.
    if (!guard->refusal_) {
      guard->refusal_ = "plain http connection to " + addressText(&address->addr) +
                        " is refused (only https, or http to this machine's loopback): " +
                        TransportSecurity::addressForLog(url);
    }
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace pal
