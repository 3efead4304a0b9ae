// The three engines' skeletons as a remote caller reaches them: raw messages
// handed to the serving end's receive, which parses each request; the
// engine's skeleton keys the calls that may take long and hands them to its
// work, then the generated skeleton decodes the arguments and calls the
// engine (a recording fake) and writes the reply. The input's first byte
// picks the skeleton (the sender's, the receiver's, the multi-stream
// receiver's); then come messages, each a u16 length and that many bytes.
//
// The channels are never opened: replies go nowhere and a request that moves
// its channel only stores the new settings. The receiver's skeleton runs a
// handed call at once; the sender's own work thread has run every call of an
// input before the next input begins.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "OrrinIfCases.h"
#include "PellamIfCases.h"
#include "TesselIfCases.h"
#include "TesselSkelEx.h"
#include "fuzz_input.h"
#include "orrin_skeleton.h"
#include "pellam_skeleton.h"
#include "vzRemoteObject.h"

namespace {

// The serving end's receive, reached as its channel thread would.
struct Receive : vzRemoteObject {
  static constexpr auto kCall = &Receive::receive;
};

// A skeleton whose serving end the fuzzer can reach.
template <typename Skel>
class Reachable : public Skel {
 public:
  using Skel::Skel;
  vzRemoteObject& end() { return *this->_remoteObject; }

 protected:
  ~Reachable() override = default;
};

// Hands the receiver's long calls over by running them at once.
bool runAtOnce(int, std::function<void()> call) {
  call();
  return true;
}

// One skeleton of each kind serves every input (ending a channel's thread
// takes a while); its fake engine forgets the calls of the input before.
template <typename Skel, typename Fake, typename... Hand>
Reachable<Skel>& served(Fake*& engine, Hand... hand) {
  static Reachable<Skel>* skel = [&] {
    engine = new Fake;
    auto* s = new Reachable<Skel>(engine, hand...);
    s->ref();  // lives as long as the process
    return s;
  }();
  return *skel;
}

template <typename Skel>
void serve(Reachable<Skel>& skel, const uint8_t* data, size_t size) {
  vzRemoteObject& end = skel.end();
  for (FuzzInput in(data, size); !in.empty();) {
    std::vector<uint8_t> message = in.take(in.u16());  // a buffer of its own, as received
    (end.*Receive::kCall)(reinterpret_cast<char*>(message.data()), static_cast<unsigned>(message.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static OrrinIfFake* orrin = nullptr;
  static PellamIfFake* pellam = nullptr;
  static TesselIfFake* tessel = nullptr;
  switch (data[0] % 3) {
    case 0: {
      Reachable<OrrinEngineSkel>& skel = served<OrrinEngineSkel>(orrin);
      orrin->clear();
      serve(skel, data + 1, size - 1);
      skel.settle(std::chrono::seconds(10));
      break;
    }
    case 1: {
      Reachable<PellamEngineSkel>& skel = served<PellamEngineSkel>(pellam, PellamEngineSkel::Hand(runAtOnce));
      pellam->clear();
      serve(skel, data + 1, size - 1);
      break;
    }
    case 2: {
      Reachable<TesselSkelEx>& skel = served<TesselSkelEx>(tessel);
      tessel->clear();
      serve(skel, data + 1, size - 1);
      break;
    }
  }
  return 0;
}
