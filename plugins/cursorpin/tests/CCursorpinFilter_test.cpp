// The pointer capture filter: its module and interfaces, and its pin in a
// small graph with a counting renderer and a scripted mouse.
#include "CCursorpinFilter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <future>
#include <thread>

#include "class_registry.h"
#include "com_ptr.h"
#include "counting_renderer.h"
#include "device_interfaces.h"
#include "fake_graph.h"
#include "fake_mice.h"
#include "filter_factory.h"
#include "media_classes.h"
#include "media_types.h"
#include "memory_stream.h"
#include "runtime.h"

namespace {

using namespace platform::mediabase::testing;
using platform::com::ComPtr;
using platform::input::MouseState;
using namespace std::chrono_literals;

// Loads the module through its class-object entry, creates the filter, and checks each interface
// it answers.
TEST(CursorpinModule, AnswersTheFilterAndItsInterfaces) {
  platform::com::DllGetClassObjectFunction getClassObject = nullptr;
  ASSERT_EQ(platform::com::loadModule(VZ_CURSORPIN_MODULE, &getClassObject), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_Cursorpin, IID_IClassFactory, factory.putVoid()), S_OK);
  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid()), S_OK);

  ComPtr<IvzCursorpin> control = filter.as<IvzCursorpin>();
  ASSERT_TRUE(control);
  std::uint32_t period = 0;
  control->getOutputMinimumPeriod(&period);
  // The period a new filter starts with.
  EXPECT_EQ(period, 30u);

  ComPtr<IPersistStream> persist = filter.as<IPersistStream>();
  ASSERT_TRUE(persist);
  CLSID clsid{};
  persist->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_Cursorpin);
  // A new filter has nothing unsaved.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  ComPtr<platform::com::MemoryStream> stream;
  stream.attach(platform::com::MemoryStream::create());
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  // The saved stream has a fixed size of 72 bytes.
  EXPECT_EQ(stream->bytes().size(), 24u + 48u);

  ComPtr<ISpecifyPropertyPages> specify = filter.as<ISpecifyPropertyPages>();
  ASSERT_TRUE(specify);
  CAUUID pages{};
  ASSERT_EQ(specify->GetPages(&pages), S_OK);
  // The three page classes come in a fixed order.
  ASSERT_EQ(pages.cElems, 3u);
  EXPECT_EQ(pages.pElems[0], CLSID_CursorpinProp);
  EXPECT_EQ(pages.pElems[1], CLSID_CursorpinExtProp);
  EXPECT_EQ(pages.pElems[2], CLSID_CursorpinUserDataProp);
  // GetPages allocates the array, and the caller frees it.
  CoTaskMemFree(pages.pElems);

  // Each page must connect to the filter and then disconnect; the disconnect succeeds only because
  // the page was connected first.
  for (const CLSID& page : {CLSID_CursorpinProp, CLSID_CursorpinExtProp, CLSID_CursorpinUserDataProp}) {
    ComPtr<IClassFactory> pageFactory;
    ASSERT_EQ(getClassObject(page, IID_IClassFactory, pageFactory.putVoid()), S_OK);
    ComPtr<IPropertyPage> p;
    EXPECT_EQ(pageFactory->CreateInstance(nullptr, IID_IPropertyPage, p.putVoid()), S_OK);
    IUnknown* objects[] = {filter.get()};
    EXPECT_EQ(p->SetObjects(1, objects), S_OK);
    EXPECT_EQ(p->SetObjects(0, nullptr), S_OK);
  }

  ComPtr<IEnumPins> pins;
  ASSERT_EQ(filter->EnumPins(pins.put()), S_OK);
  ComPtr<IPin> out;
  // The filter's one output pin is found by its name.
  ASSERT_EQ(filter->FindPin(u"Out", out.put()), S_OK);
  PIN_DIRECTION direction{};
  out->QueryDirection(&direction);
  EXPECT_EQ(direction, PINDIR_OUTPUT);
}

// Calls the registration entries looked up by name in the loaded module, then checks the class
// table, the filter listing and creation by class id.
TEST(CursorpinModule, RegistersItsFourClassesAndTheFilterEntry) {
  void* module = dlopen(VZ_CURSORPIN_MODULE, RTLD_NOW);
  ASSERT_NE(module, nullptr);
  auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  auto unregisterServer = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllUnregisterServer"));
  ASSERT_TRUE(registerServer && unregisterServer);
  ASSERT_EQ(registerServer(), S_OK);
  for (const CLSID& clsid : {CLSID_Cursorpin, CLSID_CursorpinProp, CLSID_CursorpinExtProp, CLSID_CursorpinUserDataProp})
    EXPECT_TRUE(platform::com::findClass(clsid).has_value());
  bool listed = false;
  for (const platform::com::FilterInfo& f : platform::com::enumerateFilters()) {
    if (!(f.clsid == CLSID_Cursorpin)) continue;
    listed = true;
    EXPECT_EQ(f.name, "Kestova Pointer Position Capture");
    EXPECT_EQ(f.merit, 0x200000u);
    ASSERT_EQ(f.pins.size(), 1u);
    EXPECT_EQ(f.pins[0].name, "Out");
    EXPECT_TRUE(f.pins[0].output);
  }
  EXPECT_TRUE(listed);
  ComPtr<IvzCursorpin> created;
  // After registering, the filter can be created by class id alone.
  EXPECT_EQ(CoCreateInstance(CLSID_Cursorpin, nullptr, CLSCTX_INPROC_SERVER, IID_IvzCursorpin, created.putVoid()), S_OK);
  created.reset();
  ASSERT_EQ(unregisterServer(), S_OK);
  // Unregistering removes the filter class.
  EXPECT_FALSE(platform::com::findClass(CLSID_Cursorpin).has_value());
  dlclose(module);
}

// The filter feeding a renderer of pointer streams, with one scripted mouse.
class CursorpinGraphTest : public ::testing::Test {
 protected:
  // Builds a fake graph in which the filter's output pin is connected directly to a renderer that
  // accepts only the pointer record stream type.
  void SetUp() override {
    HRESULT hr = S_OK;
    graph = ComPtr<CFakeGraph>(new CFakeGraph());
    void* object = nullptr;
    ASSERT_EQ(platform::mediabase::createInstance<CCursorpinFilter>(nullptr, IID_IBaseFilter, &object), S_OK);
    // The factory hands back an IBaseFilter pointer, which is cast to the concrete class; attach
    // adopts the reference the factory returned.
    filter.attach(static_cast<CCursorpinFilter*>(static_cast<IBaseFilter*>(object)));
    renderer = ComPtr<CCountingRenderer>(new CCountingRenderer(&hr, MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord));
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.get(), u"renderer"), S_OK);
    ASSERT_EQ(graph->AddFilter(filter.get(), u"Cursorpin"), S_OK);
    ASSERT_EQ(graph->ConnectDirect(filter->GetPin(0), renderer->GetPin(0), nullptr), S_OK);
    // A 5 ms period makes samples arrive quickly.
    filter->setOutputMinimumPeriod(5);
  }
  // Stops and removes both filters, and the test fails if that does not succeed.
  void TearDown() override { EXPECT_TRUE(graph->stopThenClear({renderer.get(), filter.get()})); }

  // One scripted mouse; made.at(0) is that mouse.
  FakeMice mice{1};
  ComPtr<CFakeGraph> graph;
  ComPtr<CCursorpinFilter> filter;
  ComPtr<CCountingRenderer> renderer;
};

// A paused filter sends one full sample; once running, it sends deltas.
TEST_F(CursorpinGraphTest, PausedSendsAFullSampleThenRunningSendsMoves) {
  ASSERT_EQ(renderer->Pause(), S_OK);
  ASSERT_EQ(filter->Pause(), S_OK);
  ASSERT_TRUE(renderer->waitForPausedSample(5s));
  ASSERT_EQ(renderer->Run(0), S_OK);
  ASSERT_EQ(filter->Run(0), S_OK);
  ASSERT_TRUE(renderer->waitForRendered(1, 5s));
  const RenderedSample first = renderer->records().front();
  EXPECT_TRUE(first.syncPoint);
  EXPECT_EQ(first.length, static_cast<LONG>(PointerRecord::kFullSampleMinSize));
  // The sample sent while paused carries no time.
  EXPECT_EQ(first.timeResult, VFW_E_SAMPLE_TIME_NOT_SET);

  // The first delta carries the whole sampled state; a move after it costs 16 bytes.
  auto lastIsDelta = [this] {
    const auto records = renderer->records();
    return !records.empty() && !records.back().syncPoint;
  };
  // Waits one sample at a time, up to 100, until the latest is a delta, so the move below is not
  // folded into the first delta.
  for (long n = renderer->rendered() + 1; !lastIsDelta() && n < 100; ++n) ASSERT_TRUE(renderer->waitForRendered(n, 5s));
  ASSERT_TRUE(lastIsDelta());
  const long before = renderer->rendered();
  // Once a delta has gone out, one move yields exactly one more sample.
  mice.made.at(0)->push({MouseState{512, 384, 0, 0}});
  ASSERT_TRUE(renderer->waitForRendered(before + 1, 5s));
  const RenderedSample moved = renderer->records().back();
  EXPECT_FALSE(moved.syncPoint);
  EXPECT_EQ(moved.length, 16);  // position and normalised position
  std::uint16_t x = 0, y = 0;
  // The filter's own accessors report the position it sampled.
  filter->getCursorpin(&x, &y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
}

// The filter in a real filter graph, started and stopped through IMediaControl.
TEST(CursorpinInGraph, RunsAndStopsThroughTheGraph) {
  // Registers the media classes so CLSID_FilterGraph can be created.
  FakeMice mice(1);
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()), S_OK);
  void* object = nullptr;
  ASSERT_EQ(platform::mediabase::createInstance<CCursorpinFilter>(nullptr, IID_IBaseFilter, &object), S_OK);
  ComPtr<CCursorpinFilter> filter;
  filter.attach(static_cast<CCursorpinFilter*>(static_cast<IBaseFilter*>(object)));
  filter->setOutputMinimumPeriod(5);
  HRESULT hr = S_OK;
  ComPtr<CCountingRenderer> renderer(new CCountingRenderer(&hr, MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord));
  ASSERT_EQ(graph->AddFilter(filter.get(), u"Cursorpin"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.get(), u"Renderer"), S_OK);
  // Connect, unlike ConnectDirect, lets the graph negotiate the connection.
  ASSERT_EQ(graph->Connect(filter->GetPin(0), renderer->GetPin(0)), S_OK);
  ComPtr<IMediaControl> control = graph.as<IMediaControl>();
  ASSERT_TRUE(control);
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  ASSERT_TRUE(renderer->waitForRendered(1, 5s));
  mice.made.at(0)->push({MouseState{100, 50, 1, 0}});
  // Polls up to 200 times 5 ms, about one second, until the pressed button reaches the filter.
  for (int i = 0; i < 200; ++i) {
    std::uint16_t buttons = 0;
    filter->getButtonStatus(&buttons);
    if (buttons == 1) break;
    std::this_thread::sleep_for(5ms);
  }
  std::uint16_t x = 0, y = 0;
  filter->getCursorpin(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  // Stop runs on another thread, so if it hangs the test fails after 10 s instead of blocking.
  auto stopped = std::async(std::launch::async, [&] { return control->Stop(); });
  ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(SUCCEEDED(stopped.get()));
  EXPECT_FALSE(filter->isRunning());
  const long after = renderer->rendered();
  // 20 ms covers four 5 ms periods, in which a running filter would have sent samples.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(renderer->rendered(), after);  // nothing leaves a stopped filter
}

}  // namespace
