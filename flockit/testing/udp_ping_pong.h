// The baseline of the remote-invocation benchmarks: a plain UDP exchange
// between two sockets joined to one multicast group, as a channel's two ends
// are. Each round the client sends the requests (one datagram of each given
// size) to the group and waits for one reply of `replySize` bytes, which an
// echo thread sends to the group after the last request. Run inside netns-run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "plain_multicast.h"

class UdpPingPong {
 public:
  // The echo listens on `port` of the group, the client on `port` + 1.
  UdpPingPong(std::vector<std::size_t> requestSizes, std::size_t replySize, unsigned short port = 8020,
              const char* group = "234.5.6.7")
      : _requestSizes(std::move(requestSizes)),
        _replySize(replySize),
        _server(plain::openReceiver(group, port, 212992, 100)),
        _client(plain::openReceiver(group, static_cast<unsigned short>(port + 1), 212992, 1000)),
        _toServer(plain::groupAddress(group, port)),
        _toClient(plain::groupAddress(group, static_cast<unsigned short>(port + 1))) {
    if (ok()) _echo = std::thread([this] { echo(); });
  }
  ~UdpPingPong() {
    _run = false;
    if (_echo.joinable()) _echo.join();
    if (_server >= 0) ::close(_server);
    if (_client >= 0) ::close(_client);
  }
  UdpPingPong(const UdpPingPong&) = delete;
  UdpPingPong& operator=(const UdpPingPong&) = delete;

  bool ok() const { return _server >= 0 && _client >= 0; }

  // One round's microseconds; negative when the reply did not come.
  double round() {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t size : _requestSizes)
      ::sendto(_client, _request.data(), size, 0, reinterpret_cast<const sockaddr*>(&_toServer), sizeof _toServer);
    if (::recv(_client, _reply.data(), _reply.size(), 0) < 0) return -1;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  void echo() {
    std::vector<char> buffer(2048);
    std::size_t got = 0;
    while (_run.load()) {
      if (::recv(_server, buffer.data(), buffer.size(), 0) < 0) continue;
      if (++got < _requestSizes.size()) continue;
      got = 0;
      ::sendto(_server, buffer.data(), _replySize, 0, reinterpret_cast<const sockaddr*>(&_toClient), sizeof _toClient);
    }
  }

  std::vector<std::size_t> _requestSizes;
  std::size_t _replySize;
  int _server, _client;
  sockaddr_in _toServer, _toClient;
  std::vector<char> _request = std::vector<char>(2048), _reply = std::vector<char>(2048);
  std::atomic<bool> _run{true};
  std::thread _echo;
};

// The microseconds of each of `rounds` rounds; empty when the sockets cannot be
// opened.
inline std::vector<double> udpPingPong(const std::vector<std::size_t>& requestSizes, std::size_t replySize, int rounds,
                                       unsigned short port = 8020) {
  UdpPingPong exchange(requestSizes, replySize, port);
  std::vector<double> micros;
  if (!exchange.ok()) return micros;
  for (int i = 0; i < rounds; ++i)
    if (const double t = exchange.round(); t >= 0) micros.push_back(t);
  return micros;
}
