// The baseline of the remote-invocation benchmarks: a plain UDP exchange on
// the namespace's own address. Each round the client sends the requests (one
// datagram of each given size) and waits for one reply of `replySize` bytes,
// which an echo thread sends after the last request. Run inside netns-run.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

// The microseconds of each round; empty when the sockets cannot be bound.
inline std::vector<double> udpPingPong(const std::vector<std::size_t>& requestSizes, std::size_t replySize, int rounds,
                                       unsigned short port = 8020) {
  const int server = socket(AF_INET, SOCK_DGRAM, 0);
  const int client = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in serverAddress{};
  serverAddress.sin_family = AF_INET;
  serverAddress.sin_port = htons(port);
  inet_pton(AF_INET, "198.18.0.1", &serverAddress.sin_addr);
  sockaddr_in clientAddress = serverAddress;
  clientAddress.sin_port = htons(static_cast<unsigned short>(port + 1));
  std::vector<double> micros;
  if (bind(server, reinterpret_cast<sockaddr*>(&serverAddress), sizeof serverAddress) != 0 ||
      bind(client, reinterpret_cast<sockaddr*>(&clientAddress), sizeof clientAddress) != 0) {
    close(server);
    close(client);
    return micros;
  }
  std::thread echo([&] {
    char buffer[2048];
    for (int i = 0; i < rounds; ++i) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      for (std::size_t r = 0; r < requestSizes.size(); ++r)
        if (recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) < 0) return;
      sendto(server, buffer, replySize, 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  });
  std::vector<char> request(2048), reply(2048);
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t size : requestSizes)
      sendto(client, request.data(), size, 0, reinterpret_cast<sockaddr*>(&serverAddress), sizeof serverAddress);
    recv(client, reply.data(), reply.size(), 0);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  echo.join();
  close(server);
  close(client);
  return micros;
}
