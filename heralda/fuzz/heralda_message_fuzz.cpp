// libFuzzer target: received status messages. The input is one or two
// messages (split at the first "\xFF\xFE" pair). Each is decoded into a fresh
// record and merged into the record a receiver keeps: a refused message leaves
// the record as it was, a second merge of the same record changes nothing, and
// a decoded record written again decodes to the same fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "HeraldaMessage.h"
#include "zeoutputbytestream.h"

namespace {

bool sameRecord(const Heralda& a, const Heralda& b) {
  Heralda copy(a);
  const int mask = mergeHeraldaChanges(copy, b);
  // An empty address equals nothing.
  return (mask & ~HeraldaMulticastAddressBit) == 0 &&
         ((mask & HeraldaMulticastAddressBit) == 0 || (a.multicastAddress.isEmpty() && b.multicastAddress.isEmpty()));
}

void receive(std::string_view message, Heralda& kept) {
  Heralda before(kept);
  Heralda received;
  if (!decodeHeraldaMessage(message.data(), static_cast<uint32_t>(message.size()), received)) {
    if (!sameRecord(before, kept)) std::abort();
    return;
  }
  if (received.multicastAddress.length() > HeraldaMaxAddressLength) std::abort();
  mergeHeraldaChanges(kept, received);
  if (!sameRecord(kept, received)) std::abort();

  zeOutputByteStream out;
  encodeHeraldaMessage(received, out);
  const char* body = nullptr;
  uint32_t length = 0;
  out.getBuffer(&body, &length);
  Heralda again;
  if (!decodeHeraldaMessage(body, length, again) || !sameRecord(again, received)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\xFF\xFE");
  Heralda kept;
  receive(input.substr(0, split), kept);
  if (split != std::string_view::npos) receive(input.substr(split + 2), kept);
  return 0;
}
