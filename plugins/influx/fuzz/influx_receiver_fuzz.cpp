// Influx's whole receive path from outside input: received messages (parsing,
// the settle rule, the start-up and replay lists, the delivery queue), the
// delivery step, the media-type text and the saved settings. The input is a
// list of operations, each opened by a tag byte:
//   0: a message: u16 length, then that many bytes
//   1: the last message again, 1 to 8 times (a type settles on the sixth)
//   2: the pin connects with the type it offers; 3: it disconnects
//   4: one delivery into a buffer of u16 bytes
//   5: the media-type text
//   6: saved settings: u16 length, then that many bytes, loaded
//   7: the switch and the time-stamp mode from one byte
// and after the operations the settings are saved, loaded and saved again.
//
// One receiver serves every input (creating one opens a socket and waits):
// each input starts from its defaults, loaded from saved settings. Run inside
// tools/netns-run: the receiver joins its group once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "buffer_sample.h"
#include "com_ptr.h"
#include "fuzz_input.h"
#include "memory_stream.h"
#include "test_receiver.h"

namespace {

using platform::com::ComPtr;
using platform::com::MemoryStream;

ComPtr<MemoryStream> streamOf(std::vector<uint8_t> bytes = {}) {
  ComPtr<MemoryStream> s;
  s.attach(MemoryStream::create(std::move(bytes)));
  return s;
}

std::vector<uint8_t> saved(TestReceiver& rx) {
  auto out = streamOf();
  if (FAILED(rx.saveBody(out.get()))) __builtin_trap();
  if (out->bytes().size() != rx.bodySize()) __builtin_trap();  // the size announced is the size written
  return out->bytes();
}

struct Fixture {
  TestReceiver rx;
  std::vector<uint8_t> defaults;
  // A message of the empty type: matching the settled type after the defaults
  // are loaded, it ends any count of a new type.
  std::vector<uint8_t> plain = std::vector<uint8_t>(MediaSampleMessage::kFixedSize, 0);

  Fixture() {
    rx.shutdown();  // the input comes from here, not from the network
    defaults = saved(rx);
  }

  void reset() {
    rx.connected = false;
    rx.onStreamStart();  // empties the delivery queue
    auto in = streamOf(defaults);
    if (FAILED(rx.loadBody(in.get()))) __builtin_trap();
    rx.onMessage(plain.data(), static_cast<uint32_t>(plain.size()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fixture = new Fixture;  // lives as long as the process
  TestReceiver& rx = fixture->rx;
  fixture->reset();
  FuzzInput in(data, size);
  std::vector<uint8_t> last;
  int deliveries = 0;  // each may wait a millisecond for an empty queue
  while (!in.empty()) {
    switch (in.byte() % 8) {
      case 0:
        last = in.take(in.u16());
        rx.onMessage(last.data(), static_cast<uint32_t>(last.size()));
        break;
      case 1:
        for (int n = in.byte() % 8; n >= 0; --n) rx.onMessage(last.data(), static_cast<uint32_t>(last.size()));
        break;
      case 2: {
        OwnedMediaType offered;
        if (rx.offeredType(&offered) != S_OK) break;
        // A type from the network asks for no larger buffer than one message carries.
        if (InfluxReceiver::bufferSizeFor(offered.get()) > zeReassembler::kDefaultMaximumLength) __builtin_trap();
        if (rx.checkType(offered.get()) != S_OK) __builtin_trap();
        rx.connected = true;
        rx.onConnected();
        break;
      }
      case 3:
        rx.connected = false;
        break;
      case 4: {
        const uint16_t capacity = in.u16();
        if (++deliveries > 4) break;
        BufferSample buffer(capacity);
        if (rx.deliver(&buffer) == S_OK && (buffer.length < 0 || buffer.length > capacity)) __builtin_trap();
        break;
      }
      case 5: {
        char text[1024];
        std::memset(text, 0x7F, sizeof text);
        rx.getMediaTypeString(text);
        if (std::memchr(text, 0, sizeof text) == nullptr) __builtin_trap();
        break;
      }
      case 6: {
        auto stream = streamOf(in.take(in.u16()));
        rx.loadBody(stream.get());
        break;
      }
      case 7: {
        const uint8_t b = in.byte();
        rx.setEnableConnectReceiveMediaType((b & 1) != 0);
        rx.setTimeStampMode((b >> 1) % 3);
        break;
      }
    }
  }
  // What is saved loads back to the same settings.
  const std::vector<uint8_t> first = saved(rx);
  auto back = streamOf(first);
  if (FAILED(rx.loadBody(back.get())) || saved(rx) != first) __builtin_trap();
  return 0;
}
