#pragma once
// A stand-in crash-report service on 127.0.0.1 for the transport and launch-record tests: it keeps every
// posted request, decodes the packet with the protocol's own decoders, and answers as each test says.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "KivoPlayerMac/crashreporter/common/network/UniPacket.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/utils/GZipVynZipUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "pal/dispatch/RunLoop.h"

namespace crashtest {

// A posted request as the service saw it.
struct PostedRequest {
  std::string path;
  std::multimap<std::string, std::string> headers;
  std::vector<std::uint8_t> bytes;

  bool hasHeader(const std::string& name) const { return headers.count(name) != 0; }
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// The request header fields the tests look at, and the body deciphered and inflated.
struct DecodedRequest {
  std::string servant;
  std::string function;
  std::string productId;
  std::string bundleId;
  std::int32_t cmd = 0;
  std::vector<std::uint8_t> body;
};

inline DecodedRequest decodeRequest(const std::vector<std::uint8_t>& bytes, const std::string& key) {
  analyticspov::UniPacket packet;
  packet.decode(bytes.data(), bytes.size());
  DecodedRequest decoded;
  decoded.servant = packet.sServantName;
  decoded.function = packet.sFuncName;
  const auto& stored = packet.attributes().at("detail").at("vyn.RequestPkg");
  analyticskel::ZweInputStream is(stored.data() + 1, stored.size() - 1);  // inside the structure
  std::vector<std::uint8_t> cipher;
  is.read(decoded.productId, 1, true);
  is.read(decoded.bundleId, 2, true);
  is.read(decoded.cmd, 6, true);
  is.read(cipher, 7, true);
  if (!cipher.empty()) {
    const auto plain = VynEncryptUtil::deCryptDES(cipher, key);
    const auto inflated = plain ? GZipVynZipUtil().unzip(*plain) : std::nullopt;
    if (!inflated) {
      throw std::runtime_error("request body does not decipher and inflate");
    }
    decoded.body = *inflated;
  }
  return decoded;
}

// An answer packet; a non-empty body is gzipped and enciphered with the response key.
inline std::string answerBytes(std::int8_t result,
                               std::int32_t cmd,
                               const std::vector<std::uint8_t>& body = {},
                               std::optional<std::string> gateway = std::nullopt,
                               std::int64_t serverTime = 0) {
  vyn::ResponsePkg header;
  header.result = result;
  header.cmd = cmd;
  if (!body.empty()) {
    header.sBuffer =
        *VynEncryptUtil::enCryptDES(*GZipVynZipUtil().zip(body), VynSettings::responseCipherKey());
  }
  if (gateway) {
    header.gateWayIp = *gateway;
  }
  header.serverTime = serverTime;
  analyticspov::UniPacket packet;
  packet.sServantName = "VynServer";
  packet.sFuncName = "sync";
  packet.put("detail", header);
  std::string out;
  packet.encode(out);
  return out;
}

class TestService {
 public:
  using Handler = std::function<void(const PostedRequest& request, httplib::Response& response)>;

  TestService() {
    // The body is read through a content reader: a plain handler would refuse a form body (curl's default
    // type) longer than 8 KB, which a record of many threads passes.
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& content) {
      std::string body;
      content([&body](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      PostedRequest posted{req.path, {req.headers.begin(), req.headers.end()}, {body.begin(), body.end()}};
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(posted);
        handler = handler_;
      }
      if (handler) {
        handler(posted, res);
      } else {
        res.set_content(answerBytes(0, 0), "application/octet-stream");
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server whose accept loop has begun; the socket already takes connections.
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~TestService() {
    server_.stop();
    thread_.join();
  }
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  std::string url(const std::string& path = "/analytics/vynsync") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  std::vector<PostedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<PostedRequest> requests_;
};

// Runs the main run loop (where answers arrive) until the condition holds.
inline void runMainLoopUntil(const std::function<bool()>& done) {
  pal::RunLoop::main().runUntil(done);
}

}  // namespace crashtest
