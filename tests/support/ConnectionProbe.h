#pragma once
// ConnectionProbe: a TCP port on 127.0.0.1 that listens and never answers, for tests that must show that
// nothing connected. A test names it through 0.0.0.0 (offAddress): not a loopback address by the
// transport rule, yet on Linux a connection to it reaches this machine, so a rule that failed would show
// here as a connection instead of sending anything off the machine.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace testsupport {

class ConnectionProbe {
 public:
  ConnectionProbe() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("ConnectionProbe cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  ~ConnectionProbe() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  ConnectionProbe(const ConnectionProbe&) = delete;
  ConnectionProbe& operator=(const ConnectionProbe&) = delete;

  int port() const { return port_; }
  // "http://0.0.0.0:<port><path>": a plain http address whose host is not a loopback host.
  std::string offAddress(const std::string& path = "/") const {
    return "http://0.0.0.0:" + std::to_string(port_) + path;
  }
  // How many connections have arrived (and are taken) since the last call.
  int takeConnections() {
    int count = 0;
    for (;;) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        return count;
      }
      ::close(client);
      ++count;
    }
  }
  // Whether a plain connection to 0.0.0.0:<port> reaches the probe on this machine (so a test that finds no
  // connection has shown something).
  bool offAddressReachesProbe() {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    const bool connected =
        client >= 0 && ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (client >= 0) {
      ::close(client);
    }
    // The connection sits in the backlog once connect returns.
    return connected && takeConnections() == 1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
