// The two plug-ins in real graphs, loaded from their modules: a counting
// source feeds Outflux in one graph; Influx feeds a counting renderer in a
// second graph. Runs inside the network namespace.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "netns_test.h"
#include "com_ptr.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "IvzInflux.h"
#include "IvzOutflux.h"
#include "media_classes.h"
#include "memory_stream.h"
#include "property_page.h"
#include "runtime.h"

namespace {

using platform::com::ComPtr;
using namespace platform::mediabase::testing;
using namespace std::chrono_literals;

// Registers a plug-in module through its own entry point.
void registerModule(const char* path) {
  // RTLD_NOW resolves every symbol at load, so a module with an unresolved symbol fails this
  // assertion rather than later; the handle is never closed, keeping the module loaded for the
  // whole run.
  void* module = dlopen(path, RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);
}

// A creation failure is only an EXPECT, so the returned pointer is then empty and the caller's own
// checks stop the test.
template <class I>
ComPtr<I> create(const CLSID& clsid) {
  ComPtr<I> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, p.putVoid()), S_OK);
  return p;
}

// The FindPin result is not checked; an unknown id yields an empty pointer.
ComPtr<IPin> pinOf(IBaseFilter* f, const char16_t* id) {
  ComPtr<IPin> pin;
  f->FindPin(id, pin.put());
  return pin;
}

// Takes a reference to a base-class filter made in the test.
template <class T>
ComPtr<IBaseFilter> own(T* filter) {
  return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(filter));
}

class Graphs : public ::testing::Test {
 protected:
  // Runs once for the suite, so the modules are registered once however many tests run.
  static void SetUpTestSuite() {
    CoInitialize(nullptr);
    platform::media::registerMediaClasses();
    registerModule(VZ_OUTFLUX_MODULE);
    registerModule(VZ_INFLUX_MODULE);
  }

  void SetUp() override {
    // Outside the network namespace the test is skipped before anything is created.
    SKIP_OUTSIDE_NETNS();
    sendGraph = create<IGraphBuilder>(CLSID_FilterGraph);
    receiveGraph = create<IGraphBuilder>(CLSID_FilterGraph);
    outflux = create<IBaseFilter>(CLSID_Outflux);
    influx = create<IBaseFilter>(CLSID_Influx);
    out = outflux.as<IvzOutflux>();
    in = influx.as<IvzInflux>();
    ASSERT_TRUE(out && in);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Group and port come from a hash of the test's name, so tests usually get distinct ones and a
    // finished test's late datagrams miss the next. For a hash of 1000, the last two octets are 0
    // and 4 and the port is 31000.
    const size_t h = std::hash<std::string>()(info->name());
    group = "239.79." + std::to_string(h % 250) + "." + std::to_string(h / 250 % 250);
    port = static_cast<unsigned short>(30000 + h % 20000);
    out->setAddress(group.c_str());
    out->setPort(port);
    out->setMaximumPacketSize(8192);  // few datagrams per frame for the small receive buffer
    in->setAddress(group.c_str());
    in->setPort(port);
    // Influx sits in the receiving graph from the start, so its reconnect request arrives through
    // that graph's events before any renderer is connected.
    ASSERT_EQ(receiveGraph->AddFilter(influx.get(), u"Influx"), S_OK);
    events = receiveGraph.as<IMediaEventEx>();
  }

  void TearDown() override {
    // The pointers are checked because a skipped SetUp leaves them empty.
    if (sendGraph) sendGraph.as<IMediaControl>()->Stop();
    if (receiveGraph) receiveGraph.as<IMediaControl>()->Stop();
  }

  // A counting source of `width` x `height` RGB24 frames, 10 ms apart, into Outflux.
  ComPtr<IBaseFilter> startSender(LONG width, LONG height) {
    HRESULT hr = S_OK;
    CountingSourceOptions options;
    options.type = makeRgb24Type(width, height, 100000);
    options.frameTime = 100000;
    auto* source = new CCountingSource(&hr, options);
    ComPtr<IBaseFilter> f = own(source);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(sendGraph->AddFilter(f.get(), u"Source"), S_OK);
    // Outflux is added once; a second sender reuses the Outflux already in the graph after the
    // first source has been removed.
    if (!outflux_added) {
      EXPECT_EQ(sendGraph->AddFilter(outflux.get(), u"Outflux"), S_OK);
      outflux_added = true;
    }
    EXPECT_EQ(sendGraph->ConnectDirect(source->OutputPin(), pinOf(outflux.get(), u"Input").get(), nullptr), S_OK);
    EXPECT_EQ(sendGraph.as<IMediaControl>()->Run(), S_OK);
    return f;
  }

  // Waits for the reconnect request of Influx; true when it came.
  bool waitForReconnectEvent() {
    const auto end = std::chrono::steady_clock::now() + 3s;
    // Polls in 100 ms waits until 3 s pass. Each event's parameters are freed, other codes are
    // skipped, and the reconnect event's second parameter must be the Influx filter.
    while (std::chrono::steady_clock::now() < end) {
      LONG code = 0;
      LONG_PTR p1 = 0, p2 = 0;
      if (events->GetEvent(&code, &p1, &p2, 100) == S_OK) {
        events->FreeEventParams(code, p1, p2);
        if (code == EC_INFLUX_RECONNECT) {
          EXPECT_EQ(p2, reinterpret_cast<LONG_PTR>(influx.get()));
          return true;
        }
      }
    }
    return false;
  }

  // Connects Influx to a new counting renderer and runs the receiving graph.
  CCountingRenderer* startReceiver() {
    HRESULT hr = S_OK;
    auto* renderer = new CCountingRenderer(&hr);
    // rendererRef keeps the renderer referenced after the raw pointer is returned; a second call
    // replaces it.
    rendererRef = own(renderer);
    EXPECT_EQ(receiveGraph->AddFilter(rendererRef.get(), u"Renderer"), S_OK);
    EXPECT_EQ(receiveGraph->ConnectDirect(pinOf(influx.get(), u"Out").get(), renderer->InputPin(), nullptr), S_OK);
    EXPECT_EQ(receiveGraph.as<IMediaControl>()->Run(), S_OK);
    return renderer;
  }

  ComPtr<IGraphBuilder> sendGraph, receiveGraph;
  ComPtr<IBaseFilter> outflux, influx, rendererRef;
  ComPtr<IvzOutflux> out;
  ComPtr<IvzInflux> in;
  ComPtr<IMediaEventEx> events;
  std::string group;
  unsigned short port = 0;
  bool outflux_added = false;
};

TEST_F(Graphs, SamplesFlagsAndUserDataArrive_TypeChangeAsksForReconnect) {
  const BYTE caption[] = "caption";
  out->setUserData(caption, sizeof caption);
  auto source = startSender(64, 48);
  // Influx asks for reconnection once the sender's type settles, with no pin connected yet, so the
  // renderer is connected only after the event.
  ASSERT_TRUE(waitForReconnectEvent()) << "no 0x8001 after the type settled";
  CCountingRenderer* renderer = startReceiver();
  ASSERT_TRUE(renderer->waitForRendered(20, 3s));
  const auto records = renderer->records();
  int checked = 0;
  // The first six records are the samples the type settled on, replayed at the first connection,
  // so the checks start after them.
  for (size_t i = 6; i < records.size(); ++i) {  // after the replayed samples
    const RenderedSample& r = records[i];
    EXPECT_EQ(r.length, 64 * 48 * 3);
    EXPECT_EQ(r.mediaTimeResult, S_OK);
    EXPECT_EQ(r.mediaStart, r.number) << "media times travel with the sample";
    EXPECT_EQ(r.syncPoint, r.number % 2 == 0);
    EXPECT_NE(r.timeResult, S_OK) << "time-stamp mode 0 delivers no times";
    ++checked;
  }
  EXPECT_GT(checked, 5);
  BYTE user[64];
  unsigned length = 0;
  in->getUserData(user, &length);
  ASSERT_EQ(length, sizeof caption);
  EXPECT_STREQ(reinterpret_cast<char*>(user), "caption");
  bool matched = false;
  in->isMediaTypeMatched(&matched);
  EXPECT_TRUE(matched);

  // The sender's type changes: the receiver asks again once six samples of it came.
  sendGraph.as<IMediaControl>()->Stop();
  sendGraph->RemoveFilter(source.get());
  auto smaller = startSender(32, 24);
  ASSERT_TRUE(waitForReconnectEvent());
  ASSERT_TRUE(eventually([&] {
    in->isMediaTypeMatched(&matched);
    return !matched;
  }));
  // What the engine does on the event: stop, reconnect, run.
  receiveGraph.as<IMediaControl>()->Stop();
  receiveGraph->RemoveFilter(rendererRef.get());
  CCountingRenderer* second = startReceiver();
  ASSERT_TRUE(second->waitForRendered(10, 3s));
  EXPECT_EQ(second->records().back().length, 32 * 24 * 3);
  char text[1024];
  in->getMediaTypeString(text);
  // The space after "Format:" is %4.4s padding the three-letter code to four columns.
  EXPECT_STREQ(text, "MajorType:MEDIATYPE_Video\nSubType:MEDIASUBTYPE_RGB24\nFormat: RGB 32x24, 24 bits");
}

TEST_F(Graphs, RejectedSenderAndOverflowCount) {
  startSender(64, 48);
  ASSERT_TRUE(waitForReconnectEvent());
  CCountingRenderer* renderer = startReceiver();
  ASSERT_TRUE(renderer->waitForRendered(10, 3s));
  // Stopped, the pin delivers nothing: the queue overflows and counts it.
  receiveGraph.as<IMediaControl>()->Stop();
  unsigned overflow = 0;
  ASSERT_TRUE(eventually([&] {
    in->getNumOverflowFrames(&overflow);
    return overflow > 3;
  }));
  unsigned received = 0, dropped = 0;
  in->getNumReceivedFrames(&received);
  in->getNumDropFrames(&dropped);
  // Overflowed frames are expected to be counted among the dropped ones, so drops can be no fewer.
  EXPECT_GE(dropped, overflow);
  // A count that went below zero would show as a huge unsigned number; this bound catches that.
  EXPECT_LT(received, 1000u) << "never wraps below zero";

  char sender[1024] = {};
  in->getSenderAddress(sender);
  EXPECT_STREQ(sender, "198.18.0.1");
  // The sender's own address, as read back, is rejected; the pause comes before the graph runs
  // again.
  in->addRejectionAddress(sender);
  std::this_thread::sleep_for(50ms);
  receiveGraph.as<IMediaControl>()->Run();
  std::this_thread::sleep_for(100ms);  // what was queued goes out first
  const long before = renderer->rendered();
  std::this_thread::sleep_for(300ms);
  EXPECT_LE(renderer->rendered(), before + 1) << "a rejected sender's samples are not delivered";
}

// Wraps the bytes in a memory stream; with no bytes, it is empty and ready for saving into.
platform::com::ComPtr<platform::com::MemoryStream> memoryStream(std::vector<uint8_t> bytes = {}) {
  platform::com::ComPtr<platform::com::MemoryStream> s;
  s.attach(platform::com::MemoryStream::create(std::move(bytes)));
  return s;
}

TEST_F(Graphs, PersistenceRoundTripsOfBothFilters) {
  // The settings of both filters are changed first so that the saved bytes carry them.
  out->setTimeToLive(5);
  out->setMediaType(1);
  out->setAudioFrequency(2);
  const BYTE data[] = {1, 2, 3};
  out->setUserData(data, 3);
  in->setTimeStampMode(1);
  in->setVideoSize(0.5f, 0.25f);
  in->addRejectionAddress("198.18.0.42");

  for (const CLSID* clsid : {&CLSID_Outflux, &CLSID_Influx}) {
    ComPtr<IBaseFilter> original = *clsid == CLSID_Outflux ? outflux : influx;
    auto persist = original.as<IPersistStream>();
    ASSERT_TRUE(persist);
    ULARGE_INTEGER max{};
    persist->GetSizeMax(&max);
    if (*clsid == CLSID_Outflux) {
      // Only Outflux's maximum is pinned to a number; for both filters, the saved bytes may not
      // exceed it.
      EXPECT_EQ(max.QuadPart, 24u + 1151u);
    }
    auto stream = memoryStream();
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    EXPECT_LE(stream->bytes().size(), max.QuadPart);
    // A fresh instance loads the saved bytes and saves them again; equal bytes show that every
    // saved setting survived the load.
    auto copy = create<IBaseFilter>(*clsid);
    auto in2 = memoryStream(stream->bytes());
    ASSERT_EQ(copy.as<IPersistStream>()->Load(in2.get()), S_OK);
    auto again = memoryStream();
    copy.as<IPersistStream>()->Save(again.get(), TRUE);
    EXPECT_EQ(again->bytes(), stream->bytes()) << "a loaded filter saves the same settings";
  }
  // Equal bytes alone would not show that values reach the interface, so two of them are read back
  // from a loaded copy.
  auto copy = create<IBaseFilter>(CLSID_Outflux);
  auto stream = memoryStream();
  outflux.as<IPersistStream>()->Save(stream.get(), TRUE);
  auto in2 = memoryStream(stream->bytes());
  copy.as<IPersistStream>()->Load(in2.get());
  ULONG ttl = 0;
  copy.as<IvzOutflux>()->getTimeToLive(&ttl);
  EXPECT_EQ(ttl, 5u);
  int frequency = 0;
  copy.as<IvzOutflux>()->getAudioFrequency(&frequency);
  EXPECT_EQ(frequency, 2);
}

TEST_F(Graphs, PropertyPageListsAndInterfaces) {
  CAUUID pages{};
  ASSERT_EQ(outflux.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  // Outflux lists four pages and Influx five, checked by position at the ends of each list; the
  // caller frees each array with CoTaskMemFree.
  ASSERT_EQ(pages.cElems, 4u);
  EXPECT_TRUE(pages.pElems[0] == CLSID_OutfluxComProp);
  EXPECT_TRUE(pages.pElems[3] == CLSID_OutfluxUserProp);
  CoTaskMemFree(pages.pElems);
  ASSERT_EQ(influx.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 5u);
  EXPECT_TRUE(pages.pElems[4] == CLSID_InfluxAddInfoProp);
  CoTaskMemFree(pages.pElems);
  EXPECT_TRUE(outflux.as<IMediaSeeking>()) << "the renderer's position pass-through";
  // A null out-pointer is refused with E_POINTER.
  EXPECT_EQ(out->getPort(nullptr), E_POINTER);
}

}  // namespace
