// libFuzzer target: the reader must survive any sample and keep its texts terminated.
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "PointerRecord.h"

// The record is static, so each input is parsed on top of the state earlier inputs left behind.
// Sizes above UINT32_MAX are cut to it, matching parse's 32-bit length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PointerRecord record;
  record.parse(data, static_cast<std::uint32_t>(size > UINT32_MAX ? UINT32_MAX : size));
  if (strnlen(record.getText(), PointerRecord::kTextSize) == PointerRecord::kTextSize) std::abort();
  if (record.getUserDataLength() > PointerRecord::kUserDataSize) std::abort();
  const std::uint8_t* out = nullptr;
  std::uint32_t n = 0;
  record.writeFull(&out, &n);
  // Any state must serialise to between 76 bytes (empty text, no user data) and 459 bytes.
  if (n < PointerRecord::kFullSampleMinSize || n > PointerRecord::kFullSampleMaxSize) std::abort();
  return 0;
}
