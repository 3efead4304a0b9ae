// Which multicast groups the sockets of this network namespace have joined,
// for the socket tests inside tools/netns-run: a group left must show no
// membership any more.
#pragma once

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// The IPv4 groups (/proc/net/igmp), but for the 224.0.0.x groups every
// interface joins by itself.
inline std::set<std::string> joinedGroups() {
  std::set<std::string> groups;
  std::ifstream table("/proc/net/igmp");
  std::string line;
  while (std::getline(table, line)) {
    // Interface lines begin with their index, group lines with a tab; a
    // group is the address's four bytes in memory order, in hex.
    if (line.empty() || line[0] != '\t') continue;
    std::istringstream fields(line);
    std::string hex;
    fields >> hex;
    char* end = nullptr;
    const unsigned long bytes = std::strtoul(hex.c_str(), &end, 16);
    if (hex.size() != 8 || *end != '\0') continue;
    in_addr address{};
    address.s_addr = static_cast<in_addr_t>(bytes);
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text)) continue;
    if (std::string(text).rfind("224.0.0.", 0) == 0) continue;
    groups.insert(text);
  }
  return groups;
}
