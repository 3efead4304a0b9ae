// The engine against a peer's value mediator on its group: a peer holding
// the engine's own port makes it draw another, a peer's port adds a pointer
// receiver and a rebuild, values outside the pointer ports are no ports.
#include "receiver_rig.h"
#include "vzGraphManager.h"
#include "vzOutfluxFilter.h"
#include "vzValueMediator.h"

using namespace pellamtest;

namespace {

class Mediator : public ReceiverRig {
 protected:
  void SetUp() override {
    ReceiverRig::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    startEngine();
    peer = new vzValueMediator(nullptr, nullptr);
    peer->setAddress(group);
    peer->setPort(pellam::MediatorPort);
    peer->setNotifyInterval(50);
  }
  void TearDown() override {
    if (peer) peer->close();
  }
  koObjectPtr<vzValueMediator> peer;
};

TEST_F(Mediator, APeerOnTheOwnPortMakesItDrawAnother) {
  receiver().drainWork();  // a build still under way is no rebuild for the port
  const int own = receiver().pointerPort();
  const unsigned builds = receiver().getNumBuilds();
  peer->setValue(own);
  peer->open();
  ASSERT_TRUE(waitFor([&] { return receiver().pointerPort() != own; }));
  receiver().drainWork();
  const int drawn = receiver().pointerPort();
  EXPECT_GE(drawn, 8300);
  EXPECT_LE(drawn, 8398);
  EXPECT_EQ(static_cast<vzOutfluxFilter*>(receiver().filter("PointerSender"))->getPort(), drawn);
  EXPECT_EQ(receiver().pointerReceiverPorts().front(), drawn);
  EXPECT_EQ(receiver().getNumBuilds(), builds) << "no rebuild for a new own port";
  EXPECT_GE(engine->events().count("TimerStop"), 1);
}

TEST_F(Mediator, OnlyPointerPortsBecomeReceivers) {
  peer->setValue(8400);  // a value, but no pointer port
  peer->open();
  // The peer is heard (the engine rebuilds nothing for it, yet the list
  // event comes): then it announces a pointer port.
  ASSERT_TRUE(waitFor([&] { return engine->events().count("TimerStart") >= 1; }));
  receiver().drainWork();
  EXPECT_EQ(receiver().getNumPointerReceivers(), 1u);
  const int port = receiver().pointerPort() == 8350 ? 8351 : 8350;
  peer->setValue(port);
  ASSERT_TRUE(waitFor([&] { return receiver().getNumPointerReceivers() == 2; }));
  receiver().drainWork();
  const std::vector<unsigned short> ports = receiver().pointerReceiverPorts();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[1], port);
  EXPECT_EQ(receiver().getNumBuilds(), 1u) << "the new count rebuilt the graph";
}

}  // namespace
