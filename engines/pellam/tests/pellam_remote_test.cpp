// The engine's operations carried out for a remote control: a stub on the
// test's group calls the engine's skeleton, and each call has its effect on
// the engine, inside the ranges a remote caller may use; then remote calls,
// status records and mediator events all at once, under a watchdog; queries
// answered and stops made at once while the pointer sender paces a message
// out at its lowest rate; the handed-over calls carried out before a stop.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "PellamStub.h"
#include "pellam_skeleton.h"
#include "receiver_rig.h"
#include "remote_call.h"
#include "rmilink/rmi_codec.h"
#include "vzGraphManager.h"
#include "vzValueMediator.h"

using namespace pellamtest;

namespace {

class Stub : public PellamStub {
 public:
  void invokeNotify(const koString&, bool succeeded) override { failed += !succeeded; }
  // Waits until a query comes back: one that follows a moved channel may be
  // lost while the skeleton's channel reopens.
  bool sync() {
    return waitFor([this] {
      const int before = failed;
      getTimeToLive();
      return failed == before;
    });
  }
  std::atomic<int> failed{0};
};

// A freeze a remote caller started ends by itself once the remote freeze
// limit ran out (its thaw was lost on the way): the engine builds again and
// follows the sender's status.
TEST_F(ReceiverRig, ARemoteFreezeEndsByItselfAfterTheLimit) {
  constexpr auto kLimit = 300ms;
  startEngine(3000, 0, kLimit);
  sender->setMain(Picture::solid(320, 240, 5, 6, 7));
  sender->start();
  show(status(0, group), 320, 240);
  const unsigned builds = receiver().getNumBuilds();
  const auto frozen = std::chrono::steady_clock::now();
  {
    engines::RemoteCallScope remote;
    receiver().freeze(true);
  }
  ASSERT_TRUE(receiver().isFrozen());
  ASSERT_TRUE(waitFor([&] { return !receiver().isFrozen(); }, 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - frozen, kLimit);
  EXPECT_EQ(receiver().getNumBuilds(), builds + 1);
  EXPECT_FALSE(waitForPicture(receiver(), 320, 240).empty());
}

class Remote : public ReceiverRig {
 protected:
  void SetUp() override {
    ReceiverRig::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    startEngine();
    skeleton = new PellamEngineSkel(&receiver(), receiver().remoteHand());
    skeleton->followAddress(group);
    skeleton->open();
    stub = new Stub;
    koObjectPtr<vzRMIProperty> settings = stub->getRMIProperty();
    settings->setAddress(group);
    settings->setInvokeTimeout(1000);  // a loaded machine answers late, never wrongly
    stub->setRMIProperty(settings);
    stub->open();
    ASSERT_TRUE(waitFor([&] { return stub->getValid(); })) << "the channel carries calls";
  }
  void TearDown() override {
    if (stub) stub->close();
    if (skeleton) skeleton->close();
    stub = nullptr;
    skeleton = nullptr;
  }

  // The picture shows; then the pointer sender goes down to its lowest
  // rate, sixteen times over in the smallest packets: a pointer message then
  // takes about a minute to leave, and the pointer goes out at least every
  // two seconds, so after that long one is on its way.
  void showWithSlowPointerSender() {
    sender->setMain(Picture::solid(320, 240, 5, 6, 7));
    sender->start();
    show(status(0, group), 320, 240);
    receiver().setPointerSenderMaxTransmissionRate(1024);
    receiver().setPointerSenderTransmissionCount(16);
    receiver().setPointerSenderPacketSize(128);
    std::this_thread::sleep_for(2500ms);
  }

  // Waits until the skeleton has carried out every call sent before (the
  // query comes after them; the calls handed to the work thread run after it).
  bool sync() { return stub->sync() && receiver().settleWork(10s); }

  koObjectPtr<PellamEngineSkel> skeleton;
  koObjectPtr<Stub> stub;
};

struct OperationCase {
  const char* what;
  void (*call)(PellamIf& remote);
  bool (*holds)(Pellam& engine);
};

std::string text(const koString& s) { return s.isEmpty() ? "" : s.c_str(); }

const OperationCase kOperations[] = {
    {"setStart off", [](PellamIf& r) { r.setStart(false); }, [](Pellam& e) { return !e.getStart(); }},
    {"setStart on", [](PellamIf& r) { r.setStart(true); }, [](Pellam& e) { return e.getStart(); }},
    {"pointer transmission off", [](PellamIf& r) { r.setPointerTransmissionOn(false); },
     [](Pellam& e) { return !e.getPointerTransmissionOn(); }},
    {"following on", [](PellamIf& r) { r.setSynchronizeSenderAddressOn(true); },
     [](Pellam& e) { return e.getSynchronizeSenderAddressOn(); }},
    {"time to live 0: the local network only", [](PellamIf& r) { r.setTimeToLive(0); },
     [](Pellam& e) { return e.getTimeToLive() == 0; }},
    {"time to live 7", [](PellamIf& r) { r.setTimeToLive(7); }, [](Pellam& e) { return e.getTimeToLive() == 7; }},
    {"time to live 300 refused", [](PellamIf& r) { r.setTimeToLive(300); },
     [](Pellam& e) { return e.getTimeToLive() == 7; }},
    {"address of a host refused", [](PellamIf& r) { r.setAddress("198.18.0.1"); },
     [](Pellam& e) { return text(e.getAddress()) != "198.18.0.1"; }},
    {"rejection added", [](PellamIf& r) { r.addRejectionAddress("198.18.0.77"); },
     [](Pellam& e) { return e.getNumRejectionAddress() == 1 && text(e.getRejectionAddress(0)) == "198.18.0.77"; }},
    {"rejection index out of range", [](PellamIf& r) { r.removeRejectionAddress(5); },
     [](Pellam& e) { return e.getNumRejectionAddress() == 1; }},
    {"rejection removed", [](PellamIf& r) { r.removeRejectionAddress(0); },
     [](Pellam& e) { return e.getNumRejectionAddress() == 0; }},
    {"pointer sender rate", [](PellamIf& r) { r.setPointerSenderMaxTransmissionRate(2000000); },
     [](Pellam& e) { return e.getPointerSenderMaxTransmissionRate() == 2000000; }},
    {"pointer sender rate -5 refused", [](PellamIf& r) { r.setPointerSenderMaxTransmissionRate(-5); },
     [](Pellam& e) { return e.getPointerSenderMaxTransmissionRate() == 2000000; }},
    {"pointer sender rate below the sender's floor refused", [](PellamIf& r) { r.setPointerSenderMaxTransmissionRate(1023); },
     [](Pellam& e) { return e.getPointerSenderMaxTransmissionRate() == 2000000; }},
    {"pointer sender rate at the floor", [](PellamIf& r) { r.setPointerSenderMaxTransmissionRate(1024); },
     [](Pellam& e) { return e.getPointerSenderMaxTransmissionRate() == 1024; }},
    {"pointer sender count", [](PellamIf& r) { r.setPointerSenderTransmissionCount(3); },
     [](Pellam& e) { return e.getPointerSenderTransmissionCount() == 3; }},
    {"pointer sender count 100000 refused", [](PellamIf& r) { r.setPointerSenderTransmissionCount(100000); },
     [](Pellam& e) { return e.getPointerSenderTransmissionCount() == 3; }},
    {"pointer sender packet size 64 refused", [](PellamIf& r) { r.setPointerSenderPacketSize(64); },
     [](Pellam& e) { return e.getPointerSenderPacketSize() != 64; }},
    {"pointer sender packet size", [](PellamIf& r) { r.setPointerSenderPacketSize(2048); },
     [](Pellam& e) { return e.getPointerSenderPacketSize() == 2048; }},
    {"general pointer", [](PellamIf& r) { r.setGeneralPointer(3); }, [](Pellam& e) { return e.getGeneralPointer() == 3; }},
    {"general pointer 9 refused", [](PellamIf& r) { r.setGeneralPointer(9); },
     [](Pellam& e) { return e.getGeneralPointer() == 3; }},
    {"general pointer None", [](PellamIf& r) { r.setGeneralPointer(12345); },
     [](Pellam& e) { return e.getGeneralPointer() == 12345; }},
    {"general pointer back to a shape", [](PellamIf& r) { r.setGeneralPointer(3); },
     [](Pellam& e) { return e.getGeneralPointer() == 3; }},
    {"raise off", [](PellamIf& r) { r.setRaiseOn(false); }, [](Pellam& e) { return !e.getRaiseOn(); }},
    {"raise pointer", [](PellamIf& r) { r.setRaisePointer(11); }, [](Pellam& e) { return e.getRaisePointer() == 11; }},
    {"raise pointer 5 refused", [](PellamIf& r) { r.setRaisePointer(5); },
     [](Pellam& e) { return e.getRaisePointer() == 11; }},
    {"locus on", [](PellamIf& r) { r.setDrawLocusOn(true); }, [](Pellam& e) { return e.getDrawLocusOn(); }},
    {"locus pointer", [](PellamIf& r) { r.setLocusPointer(8); }, [](Pellam& e) { return e.getLocusPointer() == 8; }},
    {"locus pointer 12 refused", [](PellamIf& r) { r.setLocusPointer(12); },
     [](Pellam& e) { return e.getLocusPointer() == 8; }},
    {"slot shape", [](PellamIf& r) { r.setPointer(2, 11); }, [](Pellam& e) { return e.getPointer(2) == 11; }},
    {"slot 7 refused", [](PellamIf& r) { r.setPointer(7, 1); }, [](Pellam& e) { return e.getPointer(7) == 0; }},
    {"slot -1 refused", [](PellamIf& r) { r.setPointer(-1, 1); }, [](Pellam& e) { return e.getPointer(0) == 0; }},
    {"shape 12 refused", [](PellamIf& r) { r.setPointer(1, 12); }, [](Pellam& e) { return e.getPointer(1) == 6; }},
    {"slot phrase", [](PellamIf& r) { r.setPointerPhrase(3, "hi"); },
     [](Pellam& e) { return text(e.getPointerPhrase(3)) == "hi"; }},
    {"phrase with a line feed refused", [](PellamIf& r) { r.setPointerPhrase(3, "two\nlines"); },
     [](Pellam& e) { return text(e.getPointerPhrase(3)) == "hi"; }},
    {"phrase with a carriage return refused", [](PellamIf& r) { r.setPointerPhrase(3, "one\rline"); },
     [](Pellam& e) { return text(e.getPointerPhrase(3)) == "hi"; }},
    {"phrase ending in CR LF refused", [](PellamIf& r) { r.setPointerPhrase(3, "ends\r\n"); },
     [](Pellam& e) { return text(e.getPointerPhrase(3)) == "hi"; }},
    {"long phrase cut", [](PellamIf& r) { r.setPointerPhrase(4, std::string(300, 'p').c_str()); },
     [](Pellam& e) { return e.getPointerPhrase(4).length() == 127; }},
    {"phrase of slot 9 refused", [](PellamIf& r) { r.setPointerPhrase(9, "x"); },
     [](Pellam& e) { return text(e.getPointerPhrase(9)).empty(); }},
    {"slot colour",
     [](PellamIf& r) {
       const unsigned char rgb[3] = {1, 2, 3};
       r.setPointerColor(4, rgb);
     },
     [](Pellam& e) {
       unsigned char rgb[3] = {};
       e.getPointerColor(4, rgb);
       return rgb[0] == 1 && rgb[1] == 2 && rgb[2] == 3;
     }},
    {"coordinate desktop", [](PellamIf& r) { r.setPointerCoordinate(0); },
     [](Pellam& e) { return e.getPointerCoordinate() == 0; }},
    {"coordinate 5 refused", [](PellamIf& r) { r.setPointerCoordinate(5); },
     [](Pellam& e) { return e.getPointerCoordinate() == 0; }},
    {"automatic set-up", [](PellamIf& r) { r.setPointerAutomaticSetupOn(true); },
     [](Pellam& e) { return e.getPointerAutomaticSetupOn() && e.getGeneralPointer() == 6; }},
    {"window policy", [](PellamIf& r) { r.setVideoWindowPolicy(0); },
     [](Pellam& e) { return e.getVideoWindowPolicy() == 0; }},
    {"keep aspect off", [](PellamIf& r) { r.setKeepVideoAspect(false); }, [](Pellam& e) { return !e.getKeepVideoAspect(); }},
    {"fit window on", [](PellamIf& r) { r.setFitWindowToVideo(true); }, [](Pellam& e) { return e.getFitWindowToVideo(); }},
    {"evaluation time", [](PellamIf& r) { r.setVolumeEvaluationTime(500); },
     [](Pellam& e) { return e.getVolumeEvaluationTime() == 500; }},
    {"evaluation time -1 refused", [](PellamIf& r) { r.setVolumeEvaluationTime(-1); },
     [](Pellam& e) { return e.getVolumeEvaluationTime() == 500; }},
    {"freeze", [](PellamIf& r) { r.freeze(true); }, [](Pellam& e) { return e.graphManager()->getNumFilters() == 0; }},
    {"thaw", [](PellamIf& r) { r.freeze(false); }, [](Pellam& e) { return e.getNumBuilds() == 1; }},
    {"quit", [](PellamIf& r) { r.quit(); }, [](Pellam& e) { return e.checkQuit(); }},
};

// Every operation through the skeleton, with its effect on the engine; a
// query after each one-way call makes sure the call was carried out.
TEST_F(Remote, EachOperationHasItsEffect) {
  for (const OperationCase& c : kOperations) {
    c.call(*stub);
    ASSERT_TRUE(sync()) << c.what;  // calls are carried out in order
    EXPECT_TRUE(c.holds(receiver())) << c.what;
  }
}

// The queries answer what the engine answers.
TEST_F(Remote, QueriesAnswerTheEngine) {
  Pellam& e = receiver();
  e.setPointerPhrase(5, "five");
  e.addRejectionAddress("198.18.0.5");
  EXPECT_EQ(stub->getValid(), e.getValid());
  EXPECT_EQ(text(stub->getAddress()), text(e.getAddress()));
  EXPECT_EQ(stub->getTimeToLive(), e.getTimeToLive());
  EXPECT_EQ(stub->getNumRejectionAddress(), 1u);
  EXPECT_EQ(text(stub->getRejectionAddress(0)), "198.18.0.5");
  EXPECT_EQ(text(stub->getRejectionAddress(9)), "");
  EXPECT_EQ(text(stub->getPointerPhrase(2)), "Kestova");
  EXPECT_EQ(text(stub->getPointerPhrase(5)), "five");
  EXPECT_EQ(stub->getPointer(1), 6);
  EXPECT_EQ(stub->getRaisePointer(), 9);
  EXPECT_EQ(stub->getPointerSenderPacketSize(), e.getPointerSenderPacketSize());
  EXPECT_EQ(stub->getPointerReceiverPacketSize(), e.getPointerReceiverPacketSize());
  int count = -1, category = -1;
  koString message("x");
  stub->getErrorMessage(count, category, message);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_TRUE(rmilink::isMulticastAddress(stub->createIPv4Address()));
  EXPECT_TRUE(rmilink::isMulticastAddress(stub->createIPv6Address()));
  EXPECT_FALSE(stub->wasDetectedMulticast("239.1.1.1"));
  EXPECT_TRUE(stub->addMulticastDetector(testGroup(2)));
  EXPECT_FALSE(stub->addMulticastDetector("198.18.0.1")) << "a remote caller names multicast groups only";
  EXPECT_TRUE(stub->removeMulticastDetector(testGroup(2)));
  EXPECT_EQ(stub->failed, 0);
}

// A remote group change: only a numeric multicast group moves the engine
// and the skeleton (the stub follows by itself).
TEST_F(Remote, AddressMovesOnlyToAMulticastGroup) {
  for (const char* refused : {"198.18.0.1", "", "localhost", "fd42::1"}) {
    stub->setAddress(refused);
    EXPECT_STREQ(stub->getAddress().c_str(), group.c_str()) << refused;
  }
  const koString moved = testGroup(1);
  stub->setAddress(moved);
  ASSERT_TRUE(stub->sync());
  EXPECT_STREQ(stub->getAddress().c_str(), moved.c_str()) << "the engine and its skeleton moved";
  EXPECT_STREQ(skeleton->getChannelAddress().c_str(), moved.c_str());
  EXPECT_STREQ(receiver().mediatorAddress().c_str(), moved.c_str());
}

// Remote calls, status records that change the layout and mediator events
// (a peer announcing values, the engine's own among them) at once: every
// thread ends within the watchdog.
TEST_F(Remote, EverythingAtOnceWithoutDeadlock) {
  sender->setMain(Picture::solid(320, 240, 5, 6, 7));
  sender->start();
  std::atomic<bool> run{true};
  koObjectPtr<vzValueMediator> peer(new vzValueMediator(nullptr, nullptr));
  peer->setAddress(group);
  peer->setPort(pellam::MediatorPort);
  peer->setNotifyInterval(20);
  peer->open();
  auto peerValues = std::async(std::launch::async, [&] {
    for (int i = 0; run; ++i) {
      peer->setValue(i % 3 == 0 ? receiver().pointerPort() : 8300 + i % 90);
      std::this_thread::sleep_for(15ms);
    }
  });
  auto records = std::async(std::launch::async, [&] {
    for (int i = 0; run; ++i) {
      Heralda r = status(i % 4, group);
      r.imageCompoundBlendingType = i % 2;
      sender->announce(r);
      std::this_thread::sleep_for(10ms);
    }
  });
  auto calls = std::async(std::launch::async, [&] {
    for (int i = 0; run; ++i) {
      stub->setStart(i % 3 != 0);
      stub->setPointer(i % 7, i % 12);
      stub->getPointerReceiverFrameRate();
      stub->computeVideoWindow();
      stub->freeze(i % 5 == 0);
      stub->freeze(false);
      stub->addRejectionAddress("198.18.0.9");
      stub->removeRejectionAddress(0);
      stub->setTimeToLive(1 + i % 3);
    }
  });
  auto local = std::async(std::launch::async, [&] {
    for (int i = 0; run; ++i) {
      receiver().setPointerAutomaticSetupOn(i % 2 == 0);
      receiver().computePointerRegion();
      receiver().updateCaption();
      std::this_thread::sleep_for(2ms);
    }
  });
  std::this_thread::sleep_for(2s);  // the load runs this long
  run = false;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  for (auto* work : {&peerValues, &records, &calls, &local})
    EXPECT_EQ(work->wait_until(deadline), std::future_status::ready) << "a thread hangs";
  EXPECT_GE(receiver().getNumBuilds(), 1u);
  peer->close();
}

// A change of the graph or of the pointer sender, and when it took effect;
// local only: one that moves the remote-control channel (a query right after
// it may be lost while the channel reopens).
struct SlowCase {
  const char* what;
  std::function<void(PellamIf&)> call;
  std::function<bool(Pellam&)> holds;
  bool localOnly = false;
};

const SlowCase kSlowCases[] = {
    {"stop", [](PellamIf& e) { e.setStart(false); }, [](Pellam& e) { return !e.isGraphRunning(); }},
    {"start", [](PellamIf& e) { e.setStart(true); }, [](Pellam& e) { return e.isGraphRunning(); }},
    {"pointer sender count", [](PellamIf& e) { e.setPointerSenderTransmissionCount(15); },
     [](Pellam& e) { return e.getPointerSenderTransmissionCount() == 15; }},
    {"pointer sender packet size", [](PellamIf& e) { e.setPointerSenderPacketSize(129); },
     [](Pellam& e) { return e.getPointerSenderPacketSize() == 129; }},
    {"pointer sender rate", [](PellamIf& e) { e.setPointerSenderMaxTransmissionRate(1025); },
     [](Pellam& e) { return e.getPointerSenderMaxTransmissionRate() == 1025; }},
    {"time to live", [](PellamIf& e) { e.setTimeToLive(2); }, [](Pellam& e) { return e.getTimeToLive() == 2; }, true},
    {"freeze", [](PellamIf& e) { e.freeze(true); }, [](Pellam& e) { return e.graphManager()->getNumFilters() == 0; }},
    {"thaw", [](PellamIf& e) { e.freeze(false); }, [](Pellam& e) { return e.isGraphRunning(); }},
};

constexpr auto kPrompt = 2s;  // against the minute a pointer message takes

// Each change made remotely while the pointer sender paces slowly (the first
// while a message is on its way): a query sent right after it is answered at
// once, and the change takes effect.
TEST_F(Remote, QueriesAreAnsweredWhileTheGraphOrThePointerSenderChanges) {
  showWithSlowPointerSender();
  for (const SlowCase& c : kSlowCases) {
    if (c.localOnly) continue;
    SCOPED_TRACE(c.what);
    c.call(*stub);
    const auto asked = std::chrono::steady_clock::now();
    stub->getStart();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, kPrompt);
    EXPECT_EQ(stub->failed, 0) << "the query went unanswered";
    EXPECT_TRUE(waitFor([&] { return c.holds(receiver()); }));
  }
}

// The same changes from the host: each returns at once, though the pointer
// sender paces slowly (the first while a message is on its way).
TEST_F(Remote, ChangesReturnWhileAPointerMessageIsPacedOut) {
  showWithSlowPointerSender();
  for (const SlowCase& c : kSlowCases) {
    SCOPED_TRACE(c.what);
    const auto called = std::chrono::steady_clock::now();
    c.call(receiver());
    EXPECT_LT(std::chrono::steady_clock::now() - called, kPrompt);
    EXPECT_TRUE(c.holds(receiver()));
  }
}

// The calls handed to the work thread before the skeleton closed are all
// carried out when the library settles them, in their order.
TEST_F(Remote, HandedCallsAreCarriedOutBeforeAStop) {
  stub->setStart(false);
  stub->freeze(true);
  stub->freeze(false);
  stub->computeVideoWindow();
  stub->setStart(true);
  stub->setStart(false);  // replaces the start that waits
  ASSERT_TRUE(stub->sync());
  skeleton->close();
  EXPECT_TRUE(receiver().settleWork(5s));
  EXPECT_FALSE(receiver().getStart());
  EXPECT_EQ(receiver().getNumBuilds(), 1u) << "thawed once";
}

}  // namespace
