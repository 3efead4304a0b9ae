// Value mediators settling values among themselves in the namespace.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "netns_test.h"
#include "test_group.h"
#include "koObjectPtr.h"
#include "vzValueMediator.h"
#include "zemessagesender.h"

namespace {

using Mediator = vzValueMediator;

// One peer: a mediator whose event procedure records events and, like the receiver
// engine, draws a new value when another peer announces its own.
class Peer {
 public:
  explicit Peer(int value, bool closeOnList = false) : _closeOnList(closeOnList) {
    mediator = new Mediator(&Peer::event, this);
    mediator->setAddress(testGroup());
    mediator->setPort(8200);
    mediator->setNotifyInterval(30);
    mediator->setReceiveLostInterval(800);
    mediator->setEventBlankTimeInValueDetected(50);
    mediator->setEventBlankTimeInValueLost(50);
    mediator->setValue(value);
  }
  // The mediator goes first: its threads call event until it is gone.
  ~Peer() { mediator = nullptr; }

  static void event(Mediator::EventTypeEnum type, void* data, void* user) {
    auto* self = static_cast<Peer*>(user);
    std::lock_guard lock(self->_mutex);
    switch (type) {
      case Mediator::ValueListEvent: {
        const auto* list = static_cast<const ValueListData*>(data);
        self->_list.assign(list->values, list->values + list->count);
        ++self->_lists;
        if (self->_closeOnList) self->mediator->close();
        break;
      }
      case Mediator::SameValueEvent:
        ++self->_clashes;
        self->mediator->setValue(Mediator::getFreeValue(8300, 8399));
        break;
      case Mediator::ValueDetectedEvent:
        self->_detected.insert(static_cast<int>(reinterpret_cast<intptr_t>(data)));
        break;
      case Mediator::ValueLostEvent:
        self->_lost.insert(static_cast<int>(reinterpret_cast<intptr_t>(data)));
        break;
    }
  }

  std::vector<int> list() {
    std::lock_guard lock(_mutex);
    return _list;
  }
  int lists() {
    std::lock_guard lock(_mutex);
    return _lists;
  }
  bool detected(int v) {
    std::lock_guard lock(_mutex);
    return _detected.count(v) > 0;
  }
  bool lost(int v) {
    std::lock_guard lock(_mutex);
    return _lost.count(v) > 0;
  }
  int clashes() {
    std::lock_guard lock(_mutex);
    return _clashes;
  }

  koObjectPtr<Mediator> mediator;

 private:
  const bool _closeOnList;
  std::mutex _mutex;
  std::vector<int> _list;
  int _lists = 0;
  int _clashes = 0;
  std::set<int> _detected;
  std::set<int> _lost;
};

TEST(vzValueMediator, FreeValueStaysBelowMaximum) {
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = Mediator::getFreeValue(8300, 8399);
    ASSERT_GE(v, 8300);
    ASSERT_LE(v, 8398);
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 90u);
  EXPECT_EQ(Mediator::getFreeValue(5, 5), 5);
  EXPECT_EQ(Mediator::getFreeValue(5, 4), 5);
  EXPECT_EQ(Mediator::getFreeValue(-2147483647 - 1, 2147483647) < 2147483647, true);
}

TEST(vzValueMediator, Defaults) {
  Peer peer(0);
  koObjectPtr<Mediator> fresh = new Mediator(nullptr, nullptr);
  EXPECT_EQ(fresh->getNotifyInterval(), 2500u);
  EXPECT_EQ(fresh->getReceiveLostInterval(), 5000u);
  EXPECT_EQ(fresh->getEventBlankTimeInValueDetected(), 1000u);
  EXPECT_EQ(fresh->getEventBlankTimeInValueLost(), 10000u);
  EXPECT_FALSE(fresh->isOpen());
}

TEST(vzValueMediator, PeersSettleDifferentValuesAndLoseASilentOne) {
  SKIP_OUTSIDE_NETNS();
  Peer a(8301);
  Peer b(8301);  // clashes with a: one of them draws again
  ASSERT_TRUE(a.mediator->open());
  ASSERT_TRUE(b.mediator->open());
  ASSERT_TRUE(eventually([&] {
    const int va = a.mediator->getValue();
    const int vb = b.mediator->getValue();
    return va != vb && a.list() == std::vector<int>{vb} && b.list() == std::vector<int>{va};
  })) << a.mediator->getValue() << " " << b.mediator->getValue();
  EXPECT_GT(a.clashes() + b.clashes(), 0);
  EXPECT_TRUE(a.detected(b.mediator->getValue()));

  // b falls silent: a loses its value after the lost interval, then lists without it.
  const int gone = b.mediator->getValue();
  b.mediator->close();
  EXPECT_TRUE(eventually([&] { return a.lost(gone) && a.list().empty(); }));
}

TEST(vzValueMediator, AlonePeerRaisesNothing) {
  SKIP_OUTSIDE_NETNS();
  Peer a(8350);
  a.mediator->setPort(8201);
  ASSERT_TRUE(a.mediator->open());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(a.lists(), 0);
  EXPECT_EQ(a.clashes(), 0);
}

TEST(vzValueMediator, OnlyWholeMessagesCount) {
  SKIP_OUTSIDE_NETNS();
  Peer a(8350);
  a.mediator->setPort(8202);
  ASSERT_TRUE(a.mediator->open());
  zeMessageSender raw(Mediator::StreamId);
  raw.setAddress(testGroup().c_str());
  raw.setPort(8202);
  ASSERT_TRUE(raw.open());
  char message[37] = {};
  message[32] = 0x10;  // value 0x2010 = 8208
  message[33] = 0x20;
  raw.send(message, 35);
  raw.send(message, 37);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(a.detected(8208));
  // The peer's own announcements share the group: one landing between the
  // datagrams of this message ends it unread, so it goes again until seen.
  EXPECT_TRUE(eventually([&] {
    raw.send(message, 36);
    return a.detected(8208);
  }));
}

TEST(vzValueMediator, EventProcedureMayCloseItsMediator) {
  SKIP_OUTSIDE_NETNS();
  Peer a(8310, /*closeOnList=*/true);
  Peer b(8320);
  a.mediator->setPort(8203);
  b.mediator->setPort(8203);
  ASSERT_TRUE(a.mediator->open());
  ASSERT_TRUE(b.mediator->open());
  ASSERT_TRUE(eventually([&] { return a.lists() > 0; }));
  EXPECT_TRUE(eventually([&] { return !a.mediator->isOpen(); }));
  EXPECT_TRUE(a.mediator->open());  // reaps the stopped thread and starts anew
  EXPECT_TRUE(a.mediator->isOpen());
}

// A first opening that failed stays requested: the setter that makes the
// sockets open gives a mediator that announces and hears, as a good opening does.
TEST(vzValueMediator, WorksOnceASetterMendsAFailedOpening) {
  SKIP_OUTSIDE_NETNS();
  struct Case {
    const char* what;
    std::function<void(Mediator&)> mend;
  } cases[] = {
      {"address", [](Mediator& m) { m.setAddress(testGroup()); }},
      {"port, then address", [](Mediator& m) {
         m.setPort(8205);
         m.setAddress(testGroup());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Peer a(8330);
    Peer b(8340);
    a.mediator->setPort(8204);
    b.mediator->setPort(8204);
    a.mediator->setAddress("300.1.2.3");
    EXPECT_FALSE(a.mediator->open());
    EXPECT_FALSE(a.mediator->isOpen());
    c.mend(*a.mediator);
    b.mediator->setPort(a.mediator->getPort());
    ASSERT_TRUE(a.mediator->isOpen());
    ASSERT_TRUE(b.mediator->open());
    EXPECT_TRUE(eventually([&] { return a.detected(8340) && b.detected(8330); }))
        << a.detected(8340) << " " << b.detected(8330);
  }
}

TEST(vzValueMediator, SameAddressDoesNotReopen) {
  SKIP_OUTSIDE_NETNS();
  Peer a(8350);
  ASSERT_TRUE(a.mediator->open());
  a.mediator->setAddress(a.mediator->getAddress());
  EXPECT_TRUE(a.mediator->isOpen());
  a.mediator->setAddress(testGroup(1));
  EXPECT_TRUE(a.mediator->isOpen());
  EXPECT_STREQ(a.mediator->getAddress().c_str(), testGroup(1).c_str());
}

}  // namespace
