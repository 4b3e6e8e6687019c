/*
 * Answers whether a usable IPv4 route covers the address by reading the kernel's route table
 * afresh on each query, and separately runs a thread that signals when links, routes or addresses
 * change. The signal carries no detail: the receiver has to query the flags again. The mutex
 * guards the handler, the thread and both descriptors, while the thread works on descriptor copies
 * passed to it at start.
 */
#include "KVPEngine/Network/MZRNetlinkReachabilitySource.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pal/system/NetworkInterfaces.h"

MZRNetlinkReachabilitySource::MZRNetlinkReachabilitySource(std::uint32_t address, std::filesystem::path root)
    : address_(address), root_(std::move(root)) {}

MZRNetlinkReachabilitySource::~MZRNetlinkReachabilitySource() {
  stopWatching();
}

std::optional<std::uint32_t> MZRNetlinkReachabilitySource::currentFlags() {
  // /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask ..., addresses in hexadecimal
  // as the kernel holds them (network byte order read as a host integer).
  std::ifstream routes(root_ / "proc/net/route");
  if (!routes) {
    return std::nullopt;
  }
  pal::NetworkInterfaces interfaces(root_);
  std::string line;
  std::getline(routes, line);  // header
  constexpr unsigned kRouteUp = 0x1;
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name;
    std::uint32_t destination = 0, gateway = 0, flags = 0, refCount = 0, use = 0, metric = 0, mask = 0;
    fields >> name >> std::hex >> destination >> gateway >> flags >> std::dec >> refCount >> use >> metric >>
        std::hex >> mask;
    if (!fields || !(flags & kRouteUp) || (address_ & mask) != destination) {
      continue;
    }
    auto interface = interfaces.interfaceNamed(name);
    if (interface && interface->linkActive) {
      return MZRReachabilityFlagReachable;
    }
  }
  return 0u;
}

bool MZRNetlinkReachabilitySource::startWatching(ChangeHandler handler) {
  // An earlier watcher must be joined first, since assigning over a running std::thread ends the
  // process.
  stopWatching();
  int sock = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (sock < 0) {
    return false;
  }
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV4_IFADDR;
  // The poll below has no time-out, so this event is what wakes the thread for stopping.
  int stopEvent = ::eventfd(0, EFD_CLOEXEC);
  if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 || stopEvent < 0) {
    ::close(sock);
    if (stopEvent >= 0) {
      ::close(stopEvent);
    }
    return false;
  }
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
  socket_ = sock;
  stopEvent_ = stopEvent;
  watcher_ = std::thread([this, sock, stopEvent] { watch(sock, stopEvent); });
  return true;
}

void MZRNetlinkReachabilitySource::stopWatching() {
  // The thread is moved out and joined without the lock, because the watcher takes the same mutex
  // to copy the handler and would otherwise deadlock. The handler itself must not call this
  // method, as the thread would join itself.
  std::thread watcher;
  {
    std::lock_guard lock(mutex_);
    if (stopEvent_ >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto written = ::write(stopEvent_, &one, sizeof(one));
    }
    watcher = std::move(watcher_);
  }
  if (watcher.joinable()) {
    watcher.join();
  }
  std::lock_guard lock(mutex_);
  // Closed only after the join, so the thread cannot poll a descriptor number that has been closed
  // or reused.
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
  if (stopEvent_ >= 0) {
    ::close(stopEvent_);
    stopEvent_ = -1;
  }
  handler_ = nullptr;
}

void MZRNetlinkReachabilitySource::watch(int sock, int stopEvent) {
  char buffer[8192];
  for (;;) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {stopEvent, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if (fds[1].revents) {
      return;
    }
    // Drain what is there; one change notice per burst of kernel messages is enough.
    bool changed = false;
    // MSG_DONTWAIT ends the loop once the queue is empty; a blocking read here would leave the
    // stop event unnoticed.
    while (::recv(sock, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
      changed = true;
    }
    if (changed) {
      // Copied under the lock but called outside it, so a slow handler does not hold the mutex.
      ChangeHandler handler;
      {
        std::lock_guard lock(mutex_);
        handler = handler_;
      }
      if (handler) {
        handler();
      }
    }
  }
}
