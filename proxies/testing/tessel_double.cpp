// proxies_tessel_double: a multi-stream engine of the tests' own behind the
// real skeleton, run on a host of its own, for the tests that must lose
// chosen calls: it lists two streams; every other operation is the links'
// recording fake. Its lines and commands: engine_double.h.
#include <atomic>

#include "TesselIfCases.h"
#include "TesselSkelEx.h"
#include "engine_double.h"

namespace {

class StreamsDouble : public TesselIfFake {
 public:
  int getNumMediaReceiver() const override { return 2; }
  const koString& getMediaReceiverAddress(int index) const override {
    static const koString kStreams[] = {koString("239.2.0.1"), koString("239.2.0.2")};
    static const koString kNone;
    return index >= 0 && index < 2 ? kStreams[index] : kNone;
  }
  void quit() override { _quit = true; }

  bool frozen() const { return false; }  // nothing freezes it
  bool quitting() const { return _quit; }

 private:
  std::atomic<bool> _quit{false};
};

}  // namespace

int main() {
  StreamsDouble engine;
  return proxytest::runDouble(engine, new proxytest::TellingSkel<TesselSkelEx>(&engine));
}
