// libFuzzer target: messages arriving at a value mediator. The input is a run
// of records, each opened by a tag byte:
//   0: a whole message: 1 byte (odd: the mediator's own identity), i32 value
//   1: any message: 1 length byte, then that many bytes
//   2: the mediator takes a new own value: i32
// Checks: another peer's own value is reported as a clash and nothing else is;
// every value is detected once, at most MaxValues of them. One mediator hears
// every input, and its list grows across them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "koObjectPtr.h"
#include "vzValueMediator.h"

namespace {

[[noreturn]] void fail() { std::abort(); }

class Input {
 public:
  Input(const uint8_t* data, size_t size) : _p(data), _end(data + size) {}
  bool empty() const { return _p >= _end; }
  uint8_t byte() { return _p < _end ? *_p++ : 0; }
  int32_t i32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
    return static_cast<int32_t>(v);
  }

 private:
  const uint8_t* _p;
  const uint8_t* _end;
};

// A mediator never opened: its identity is all zeros, and messages reach it
// only through receive, on this thread.
class Mediator : public vzValueMediator {
 public:
  Mediator() : vzValueMediator(&Mediator::event, this) {}
  using vzValueMediator::receive;

  std::set<int> detected;
  int clashes = 0;

 private:
  static void event(EventTypeEnum type, void* data, void* user) {
    auto* self = static_cast<Mediator*>(user);
    if (type == SameValueEvent) {
      ++self->clashes;
    } else if (type == ValueDetectedEvent) {
      const int value = static_cast<int>(reinterpret_cast<intptr_t>(data));
      if (!self->detected.insert(value).second || self->detected.size() > MaxValues) fail();
    } else {
      fail();  // lists and losses come only from the mediator thread
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static koObjectPtr<Mediator> mediator = new Mediator();
  Input in(data, size);
  char message[256];
  while (!in.empty()) {
    switch (in.byte() % 3) {
      case 0: {
        const bool own = in.byte() & 1;
        std::memset(message, 0, 32);
        if (!own) message[31] = 1;
        const int32_t value = in.i32();
        std::memcpy(message + 32, &value, 4);
        const int clashes = mediator->clashes;
        const size_t known = mediator->detected.size();
        mediator->receive(message, vzValueMediator::MessageSize);
        const bool clash = !own && value == mediator->getValue();
        if (mediator->clashes != clashes + (clash ? 1 : 0)) fail();
        if (own && mediator->detected.size() != known) fail();
        break;
      }
      case 1: {
        const unsigned length = in.byte();
        for (unsigned i = 0; i < length; ++i) message[i] = static_cast<char>(in.byte());
        mediator->receive(message, length);
        break;
      }
      case 2:
        mediator->setValue(in.i32());
        break;
    }
  }
  return 0;
}
