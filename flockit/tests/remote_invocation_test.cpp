// Remote invocation between a calling end and a serving end in the namespace.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netns_test.h"
#include "test_group.h"
#include "koObjectPtr.h"
#include "remote_message.h"
#include "vzRemoteInterface.h"
#include "vzRemoteObject.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zeoutputbytestream.h"

namespace {

// The serving side's operations.
struct Server {
  std::atomic<int> oneWayCalls{0};
  std::atomic<int> handled{0};
  std::atomic<uint32_t> caller{0};  // of the last request
  std::atomic<int> lostReplies{0};
  koObjectPtr<vzRemoteObject> channel;

  static void handle(const koString& name, vzInvokeData& arguments, vzInvokeData& result, void* user) {
    auto* self = static_cast<Server*>(user);
    ++self->handled;
    self->caller = self->channel->getRequestCaller();
    const std::string op = name.c_str();
    if (op == "add") {
      const int a = arguments.readInt();
      result.writeInt(a + arguments.readInt());
    } else if (op == "oneWay") {
      ++self->oneWayCalls;
    } else if (op == "slow") {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      result.writeInt(-1);
    } else if (op == "reapplySettings") {
      // As a skeleton moving its own channel: closes and reopens it on this thread.
      self->channel->setProperty(self->channel->getProperty());
      result.writeInt(self->channel->isOpen() ? 1 : 0);
    } else if (op == "addLosingTheReply") {
      // Carried out; the reply is lost on its way the first time.
      const int a = arguments.readInt();
      result.writeInt(a + arguments.readInt());
      if (self->lostReplies.fetch_add(1) == 0) self->channel->loseReply();
    } else if (op == "closeYourself") {
      self->channel->close();
      result.writeInt(1);  // sent on a closed channel: goes nowhere
    }
  }
};

struct Outcome {
  std::string name;
  bool succeeded;
};

struct Notes {
  std::mutex mutex;
  std::vector<Outcome> outcomes;
  static void notify(const koString& name, bool succeeded, void* user) {
    auto* self = static_cast<Notes*>(user);
    std::lock_guard lock(self->mutex);
    self->outcomes.push_back({name.c_str(), succeeded});
  }
};

koObjectPtr<vzRMIProperty> settings(const char* address, unsigned short sendPort,
                                    unsigned short receivePort, unsigned timeout) {
  koObjectPtr<vzRMIProperty> p = new vzRMIProperty();
  p->setAddress(address);
  p->setPort(vzRMIProperty::SendPortID, sendPort);
  p->setPort(vzRMIProperty::ReceivePortID, receivePort);
  p->setTimeToLive(1);
  p->setPacketSize(1024);
  p->setMaximumTransmissionRate(10485760);
  p->setTransmissionCount(2);
  p->setInvokeTimeout(timeout);
  return p;
}

vzInvokeData pair(int a, int b) {
  vzInvokeData data;
  data.writeInt(a);
  data.writeInt(b);
  return data;
}

class RemoteInvocation : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    _server.channel = new vzRemoteObject(&Server::handle, &_server);
    _server.channel->setProperty(settings(testGroup().c_str(), 8011, 8010, 0));
    ASSERT_TRUE(_server.channel->open());
    _client = newClient();
  }

  koObjectPtr<vzRemoteInterface> newClient(unsigned timeout = 500) {
    koObjectPtr<vzRemoteInterface> client = new vzRemoteInterface(&Notes::notify, &_notes);
    client->setProperty(settings(testGroup().c_str(), 8010, 8011, timeout));
    EXPECT_TRUE(client->open());
    return client;
  }

  int add(vzRemoteInterface& client, int a, int b, bool* succeeded = nullptr) {
    vzInvokeData result;
    const bool ok = client.invoke("add", pair(a, b), result);
    if (succeeded) *succeeded = ok;
    return result.readInt();
  }

  Server _server;
  Notes _notes;
  koObjectPtr<vzRemoteInterface> _client;
};

TEST_F(RemoteInvocation, CallWithReply) {
  bool ok = false;
  EXPECT_EQ(add(*_client, 2, 3, &ok), 5);
  EXPECT_TRUE(ok);
  EXPECT_EQ(_client->getInvokeCounter(), 1u);
  ASSERT_EQ(_notes.outcomes.size(), 1u);
  EXPECT_EQ(_notes.outcomes[0].name, "add");
  EXPECT_TRUE(_notes.outcomes[0].succeeded);
  EXPECT_TRUE(_client->isDerivedFrom(vzRemoteBase::getStaticClassType()));
  EXPECT_FALSE(_client->isDerivedFrom(vzRemoteObject::getStaticClassType()));
}

// The serving end tells which calling end a request came from: one
// identity for every call of one end, another for another end's.
TEST_F(RemoteInvocation, TheServerTellsItsCallersApart) {
  koObjectPtr<vzRemoteInterface> other = newClient();
  for (vzRemoteInterface* client : {_client.get(), other.get(), _client.get()}) {
    EXPECT_EQ(add(*client, 1, 1), 2);
    EXPECT_EQ(_server.caller.load(), client->getCallerIdentity());
  }
  EXPECT_NE(_client->getCallerIdentity(), other->getCallerIdentity());
}

// At 16 kbit/s the request's header owes 45 ms and each copy of its packet half a
// second. The server answers the first copy at once, and the caller has the reply
// while the repeat is still paced out behind it (a second later); a one-way call
// queued behind that repeat still leaves before the channel closes.
TEST_F(RemoteInvocation, CallerWaitsFromTheFirstCopyNotTheWholePacing) {
  koObjectPtr<vzRMIProperty> p = _client->getProperty();
  p->setMaximumTransmissionRate(16'384);
  p->setTransmissionCount(2);
  _client->setProperty(p);
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  EXPECT_EQ(add(*_client, 20, 22, &ok), 42);
  EXPECT_TRUE(ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(_client->invoke("oneWay"));
  EXPECT_TRUE(_client->close());
  EXPECT_TRUE(eventually([&] { return _server.oneWayCalls == 1; }));
}

// Two calling ends of this process on one destination take turns: a call of the
// second waits until the first's one-way call has sent its repeat, which would
// otherwise land in the middle of the second's two-packet request at the server.
TEST_F(RemoteInvocation, EndsOnOneDestinationTakeTurns) {
  koObjectPtr<vzRemoteInterface> other = newClient();
  for (vzRemoteInterface* end : {_client.get(), other.get()}) {
    koObjectPtr<vzRMIProperty> p = end->getProperty();
    p->setMaximumTransmissionRate(1'048'576);  // 8 ms a packet
    end->setProperty(p);
  }
  vzInvokeData arguments = pair(20, 22);
  const std::vector<unsigned char> padding(1500, 0x55);  // a second packet
  arguments.writeByte(padding.data(), static_cast<unsigned>(padding.size()));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(_client->invoke("oneWay"));
    vzInvokeData result;
    EXPECT_TRUE(other->invoke("add", arguments, result)) << i;
    EXPECT_EQ(result.readInt(), 42);
  }
  EXPECT_TRUE(eventually([&] { return _server.oneWayCalls == 3; }));
}

TEST_F(RemoteInvocation, OneWayCallGetsNoReply) {
  EXPECT_TRUE(_client->invoke("oneWay", pair(1, 2)));
  EXPECT_TRUE(_client->invoke("oneWay"));
  EXPECT_TRUE(eventually([&] { return _server.oneWayCalls == 2; }));
  EXPECT_EQ(_client->getInvokeCounter(), 2u);
}

TEST_F(RemoteInvocation, UnknownNameTimesOut) {
  _client->getProperty()->setInvokeTimeout(50);
  vzInvokeData result;
  result.writeInt(99);
  EXPECT_FALSE(_client->invoke("noSuchOperation", pair(1, 2), result));
  EXPECT_EQ(result.getDataLength(), 0u);
  EXPECT_EQ(_client->getInvokeCounter(), 1u);
  ASSERT_EQ(_notes.outcomes.size(), 1u);
  EXPECT_FALSE(_notes.outcomes[0].succeeded);
}

TEST_F(RemoteInvocation, EmptyNameSendsNothing) {
  vzInvokeData result;
  EXPECT_FALSE(_client->invoke(""));
  EXPECT_FALSE(_client->invoke("", pair(1, 2), result));
  EXPECT_EQ(_client->getInvokeCounter(), 0u);
  EXPECT_TRUE(_notes.outcomes.empty());
}

// Both callers listen on the same reply port. A request can be lost when the two
// callers' messages interleave on the request port (the transport gives up a message
// whose packets are cut by another header), but no caller ever takes the other's reply.
TEST_F(RemoteInvocation, TwoCallersAtOnceGetTheirOwnReplies) {
  koObjectPtr<vzRemoteInterface> other = newClient();
  EXPECT_NE(other->getCallerIdentity(), _client->getCallerIdentity());
  std::atomic<int> mixed{0};
  std::atomic<int> answered{0};
  auto run = [&](vzRemoteInterface* client, int base) {
    for (int i = 0; i < 20; ++i) {
      bool ok = false;
      const int sum = add(*client, base, i, &ok);
      if (!ok) continue;
      ++answered;
      if (sum != base + i) ++mixed;
    }
  };
  std::thread first(run, _client.get(), 1000);
  std::thread second(run, other.get(), 2000);
  first.join();
  second.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GE(answered, 30);
}

TEST_F(RemoteInvocation, LateReplyIsDropped) {
  _client->getProperty()->setInvokeTimeout(100);
  vzInvokeData result;
  EXPECT_FALSE(_client->invoke("slow", vzInvokeData(), result));
  // The slow reply (-1, the previous counter) arrives while this call waits.
  _client->getProperty()->setInvokeTimeout(1000);
  bool ok = false;
  EXPECT_EQ(add(*_client, 20, 22, &ok), 42);
  EXPECT_TRUE(ok);
}

TEST_F(RemoteInvocation, ClosedChannelStillReportsOneWayCalls) {
  _client->close();
  EXPECT_FALSE(_client->isOpen());
  EXPECT_TRUE(_client->invoke("oneWay"));
  ASSERT_EQ(_notes.outcomes.size(), 1u);
  EXPECT_TRUE(_notes.outcomes[0].succeeded);
}

TEST_F(RemoteInvocation, UnchangedSettingsReopenAnOpenChannel) {
  _server.channel->setProperty(_server.channel->getProperty());
  EXPECT_TRUE(_server.channel->isOpen());
  EXPECT_EQ(add(*_client, 1, 1), 2);
}

TEST_F(RemoteInvocation, FailedOpenStaysRequested) {
  koObjectPtr<vzRemoteInterface> client = new vzRemoteInterface(nullptr, nullptr);
  client->setProperty(settings("not-an-address", 8010, 8011, 10));
  EXPECT_FALSE(client->open());
  EXPECT_TRUE(client->open());
  EXPECT_FALSE(client->isOpen());
}

TEST_F(RemoteInvocation, HandlerReapplyingItsOwnSettings) {
  vzInvokeData result;
  ASSERT_TRUE(_client->invoke("reapplySettings", vzInvokeData(), result));
  EXPECT_EQ(result.readInt(), 1);
  EXPECT_EQ(add(*_client, 3, 4), 7);
}

TEST_F(RemoteInvocation, HandlerClosingItsOwnChannel) {
  _client->getProperty()->setInvokeTimeout(50);
  vzInvokeData result;
  EXPECT_FALSE(_client->invoke("closeYourself", vzInvokeData(), result));
  EXPECT_TRUE(eventually([&] { return !_server.channel->isOpen(); }));
  ASSERT_TRUE(_server.channel->open());
  _client->getProperty()->setInvokeTimeout(1000);
  EXPECT_EQ(add(*_client, 3, 4), 7);
}

// Requests as a caller that asks again sends them, each on the wire whole,
// with the replies the serving end sends back to each caller.
class RawCaller {
 public:
  RawCaller() : _sender(RemoteInvokeStreamId), _replies(RemoteInvokeStreamId) {
    _sender.setAddress(testGroup().c_str());
    _sender.setPort(8010);
    _replies.setAddress(testGroup().c_str());
    _replies.setPort(8011);
    _replies.setReceiveProc(&RawCaller::reply, this);
  }
  bool open() { return _sender.open() && _replies.open(); }
  void send(uint32_t counter, uint32_t caller) {
    const int arguments[2] = {2, 3};
    writeRemoteInvokeRequest(_message, counter, caller, "add", 3, arguments, sizeof arguments);
    const char* data = nullptr;
    uint32_t length = 0;
    _message.getBuffer(&data, &length);
    _sender.send(data, length);
  }
  // The counters of the replies to `caller`, as they came.
  std::vector<uint32_t> answered(uint32_t caller) {
    std::lock_guard lock(_mutex);
    std::vector<uint32_t> counters;
    for (const auto& [to, counter] : _answered)
      if (to == caller) counters.push_back(counter);
    return counters;
  }

 private:
  static void reply(char* data, uint32_t length, void* user) {
    auto* self = static_cast<RawCaller*>(user);
    RemoteInvokeReply reply;
    if (!parseRemoteInvokeReply(data, length, reply)) return;
    std::lock_guard lock(self->_mutex);
    self->_answered.emplace_back(reply.caller, reply.counter);
  }

  zeMessageSender _sender;
  zeMessageReceiver _replies;
  zeOutputByteStream _message;
  std::mutex _mutex;
  std::vector<std::pair<uint32_t, uint32_t>> _answered;
};

// A caller whose reply was lost sends the same request again: the serving
// end carries it out once and answers each copy as it did; a copy of a
// caller's earlier request that comes late is dropped. (Each copy was carried
// out again.)
TEST_F(RemoteInvocation, ARequestSentAgainIsCarriedOutOnceAndAnsweredEachTime) {
  RawCaller raw;
  ASSERT_TRUE(raw.open());
  const struct {
    const char* name;
    std::vector<uint32_t> counters;  // sent in this order
    int carriedOut;
    std::vector<uint32_t> answered;
  } rows[] = {
      {"a repeat", {5, 5}, 1, {5, 5}},
      {"a late copy of the one before", {7, 8, 7}, 2, {7, 8}},
      {"one after another", {9, 10, 11}, 3, {9, 10, 11}},
      {"the counter wrapping", {0xFFFFFFFF, 0, 0xFFFFFFFF, 0}, 2, {0xFFFFFFFF, 0, 0}},
  };
  uint32_t caller = 0xC0DE0000;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ++caller;
    const int before = _server.handled;
    for (const uint32_t counter : row.counters) raw.send(counter, caller);
    // Requests are carried out one after another: once another caller's is
    // answered, every copy before it was dealt with.
    raw.send(0, caller + 0x100);
    ASSERT_TRUE(eventually([&] { return raw.answered(caller + 0x100).size() == 1; }));
    EXPECT_EQ(_server.handled - before - 1, row.carriedOut);
    EXPECT_EQ(raw.answered(caller), row.answered);
  }
}

// The calling end sends such a call again while its reply is lost: it is
// answered, carried out once.
TEST_F(RemoteInvocation, ACallAskedAgainWhileItsReplyIsLost) {
  vzInvokeData result;
  EXPECT_FALSE(_client->invoke("addLosingTheReply", pair(2, 3), result));
  _server.lostReplies = 0;
  EXPECT_TRUE(_client->invoke("addLosingTheReply", pair(2, 3), result, 2));
  EXPECT_EQ(result.readInt(), 5);
  EXPECT_EQ(_server.lostReplies, 1);
  EXPECT_EQ(_client->getInvokeCounter(), 2u);
}

}  // namespace
