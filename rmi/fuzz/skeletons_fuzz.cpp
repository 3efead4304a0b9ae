// The three skeletons' request handling as a remote caller reaches it: raw
// messages handed to the serving end's receive, which parses each request,
// lets the skeleton decode its arguments and call the engine (a recording
// fake), and writes the reply. The input's first byte picks the skeleton
// (the sender's, the receiver's, the multi-stream receiver's own); then come
// messages, each a u16 length and that many bytes.
//
// The channels are never opened: replies go nowhere and a request that moves
// its channel only stores the new settings.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "OrrinIfCases.h"
#include "OrrinSkel.h"
#include "PellamIfCases.h"
#include "PellamSkel.h"
#include "TesselIfCases.h"
#include "TesselSkelEx.h"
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

// One skeleton of each kind serves every input (ending a channel's thread
// takes a while); its fake engine forgets the calls of the input before.
template <typename Skel, typename Fake>
void serve(const uint8_t* data, size_t size) {
  static Fake* engine = new Fake;
  static Reachable<Skel>* skel = [] {
    auto* s = new Reachable<Skel>(engine);
    s->ref();  // lives as long as the process
    return s;
  }();
  engine->clear();
  vzRemoteObject& end = skel->end();
  for (FuzzInput in(data, size); !in.empty();) {
    std::vector<uint8_t> message = in.take(in.u16());  // a buffer of its own, as received
    (end.*Receive::kCall)(reinterpret_cast<char*>(message.data()), static_cast<unsigned>(message.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0: serve<OrrinSkel, OrrinIfFake>(data + 1, size - 1); break;
    case 1: serve<PellamSkel, PellamIfFake>(data + 1, size - 1); break;
    case 2: serve<TesselSkelEx, TesselIfFake>(data + 1, size - 1); break;
  }
  return 0;
}
