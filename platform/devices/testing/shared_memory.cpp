/*
 * Sums the sizes of the System V segments whose creator is pid by reading /proc/sysvipc/shm line
 * by line.
 */
#include "shared_memory.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace shared_memory {

std::size_t bytesMadeBy(pid_t pid) {
  std::ifstream table("/proc/sysvipc/shm");
  table.ignore(std::numeric_limits<std::streamsize>::max(), '\n');  // the heading
  std::size_t bytes = 0;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    long long key = 0, id = 0, size = 0, creator = 0;
    std::string permissions;
    // Columns are read in order: key, id, permissions, size, creator pid. A line that fails to
    // parse adds nothing.
    if (fields >> key >> id >> permissions >> size >> creator && creator == pid && size > 0)
      bytes += static_cast<std::size_t>(size);
  }
  return bytes;
}

}  // namespace shared_memory
