// Calls through each of the three proxies that the network loses, against
// the engine's double on another host (it loses the calls or replies it is
// told to): a call that acts on the engine and answers true or false answers
// what the engine did, carried out once; a move of the channel ends with the
// proxy beside its engine, or says that the engine did not move.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "channel_move.h"
#include "over_double.h"
#include "rmilink/rmi_codec.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

// A flat entry that acts on the engine, and the operation it calls.
struct Acting {
  const char* operation;
  std::function<bool()> call;
};

// One proxy library, the double its tests talk to, its calls that act and
// its move of the channel.
struct Proxy : OverDouble {
  std::vector<Acting> acting;
  void (*setAddress)(const char*);
  const char* move;  // the operation that moves the channel
  std::function<std::string()> channel;
};

const Proxy kProxies[] = {
    {orrinOverDouble(VZ_ORRIN_DOUBLE),
     {{"addMulticastDetector", [] { return OrrinAddMulticastDetector("239.3.0.1"); }},
      {"removeMulticastDetector", [] { return OrrinRemoveMulticastDetector("239.3.0.1"); }},
      {"playVideoClip", [] { return OrrinPlayVideoClip("/clip.avi"); }},
      {"playSoundFile", [] { return OrrinPlaySoundFile("/sound.wav"); }}},
     &OrrinSetAddress, "setAddress", [] { return std::string(orrinproxy::proxy()->getChannelAddress().c_str()); }},
    {pellamOverDouble(VZ_PELLAM_DOUBLE),
     {{"addMulticastDetector", [] { return PellamAddMulticastDetector("239.3.0.2"); }},
      {"removeMulticastDetector", [] { return PellamRemoveMulticastDetector("239.3.0.2"); }}},
     &PellamSetAddress, "setAddress", [] { return std::string(pellamproxy::proxy()->getChannelAddress().c_str()); }},
    {tesselOverDouble(VZ_TESSEL_DOUBLE),
     {{"_requestAddMediaReceiver", [] { return TesselAddMediaReceiver("239.3.0.3"); }},
      {"_requestRemoveMediaReceiver", [] { return TesselRemoveMediaReceiver(1); }}},
     &TesselSetAddress, "_property_Address", [] { return std::string(TesselGetAddress()); }},
};

void PrintTo(const Proxy& proxy, std::ostream* out) { *out << proxy.name; }

class LossyCalls : public OverDoubleTest<Proxy> {
 protected:
  // Tells the double to lose what `command` names ("lose NAME", "drop NAME N").
  void lose(const std::string& command) {
    if (command.empty()) return;
    host->writeLine(command);
    ASSERT_TRUE(host->waitForLine(command.rfind("lose", 0) == 0 ? "losing" : "dropping", 10s));
  }
  // How often the double carried `operation` out since the last look.
  int carriedOut(const std::string& operation) {
    host->writeLine("frozen");
    int calls = 0;
    std::string line;
    while (host->readLine(line, 10s) && line.rfind("frozen", 0) != 0) calls += line == "call " + operation;
    return calls;
  }
};

// A call that acts on the engine, its request or its reply lost: asked again,
// it answers what the engine did, and the engine carried it out once. (A
// lost reply answered false; a lost request too, and nothing was carried
// out.) One whose every try is lost answers false, and nothing was done.
TEST_P(LossyCalls, ACallThatActsAnswersWhatTheEngineDid) {
  const Proxy& p = GetParam();
  const struct {
    const char* name;
    std::string command;  // to the double first, with the operation's name
    bool answer;
    int carriedOut;
  } cases[] = {
      {"nothing lost", "", true, 1},
      {"the reply lost", "lose %", true, 1},
      {"the request lost", "drop % 1", true, 1},
      {"every try lost", "drop % " + std::to_string(rmilink::kActingTries), false, 0},
  };
  for (const Acting& acting : p.acting) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(acting.operation) + ": " + c.name);
      ASSERT_TRUE(p.answers());
      carriedOut(acting.operation);
      std::string command = c.command;
      if (const auto at = command.find('%'); at != std::string::npos) command.replace(at, 1, acting.operation);
      lose(command);
      log.clear();
      EXPECT_EQ(acting.call(), c.answer);
      EXPECT_EQ(carriedOut(acting.operation), c.carriedOut);
      EXPECT_EQ(log.events(), std::vector<std::string>{(c.answer ? "InvokeSucceeded " : "InvokeFailed ") +
                                                       std::string(acting.operation)});
    }
  }
}

// The channel moved through the flat entry while the network loses the
// move: sent again until the engine answers on the new group; where it never
// moved, the proxy stays beside it on the old group; where it answers
// nowhere, the proxy stands on the new group. Both say so: "InvokeFailed"
// with the move's operation. (The proxy moved alone and said nothing.)
TEST_P(LossyCalls, AMoveEndsWithTheProxyBesideItsEngineOrSaysSo) {
  const Proxy& p = GetParam();
  enum class Ends { Moved, Stayed, Alone };
  const struct {
    const char* name;
    std::string command;  // to the double first, with the move's operation
    bool stopped;         // the double stands still (SIGSTOP) during the move
    Ends ends;
  } cases[] = {
      {"nothing lost", "", false, Ends::Moved},
      {"the move lost once", "drop % 1", false, Ends::Moved},
      {"the move lost each time", "drop % " + std::to_string(proxies::kMoveSends), false, Ends::Stayed},
      {"an engine that does not answer", "", true, Ends::Alone},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(p.answers());
    const std::string before = p.channel();
    const std::string group = "239.4.0." + std::to_string(++n);
    std::string command = c.command;
    if (const auto at = command.find('%'); at != std::string::npos) command.replace(at, 1, p.move);
    lose(command);
    if (c.stopped) host->stop();
    log.clear();
    p.setAddress(group.c_str());
    if (c.stopped) host->resume();
    const std::vector<std::string> failed = log.named("InvokeFailed");
    EXPECT_EQ(std::count(failed.begin(), failed.end(), p.move), c.ends == Ends::Moved ? 0 : 1);
    EXPECT_EQ(p.channel(), c.ends == Ends::Stayed ? before : group);
    // The engine answers there: it stands beside the proxy (an engine that
    // resumes carries out the move that waited in its socket).
    EXPECT_TRUE(eventually(p.answers, 10s));
  }
}

INSTANTIATE_TEST_SUITE_P(Proxies, LossyCalls, ::testing::ValuesIn(kProxies),
                         [](const ::testing::TestParamInfo<Proxy>& named) { return std::string(named.param.name); });

}  // namespace
