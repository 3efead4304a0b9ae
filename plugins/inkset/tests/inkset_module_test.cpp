// The Inkset module as the engines meet it: registered by its own entry
// point, both filters and both pages made by class id, and a caption draw
// filter made so drawing frames between a source and a renderer.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "com_ptr.h"
#include "counting_source.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "IvzDrawCaption.h"
#include "IvzDrawFrame.h"
#include "media_classes.h"
#include "property_page.h"
#include "runtime.h"
#include "video_filter_harness.h"

namespace {

using namespace video_filter_testing;
using platform::mediabase::testing::makeRgb24Type;

// The suite loads the module once and registers it. Every CoCreateInstance in the tests below
// depends on that.
class InksetModule : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The platform's own media classes, such as the filter graph, are registered before the
    // module's.
    platform::media::registerMediaClasses();
    // RTLD_NOW resolves every symbol at load, so an unresolved symbol fails here rather than in a
    // test.
    void* module = dlopen(VZ_INKSET_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // The module registers its classes through its own exported entry point, as a host would call
    // it.
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
  }
  // Uses EXPECT rather than ASSERT, so a failed creation returns an empty pointer. Each caller
  // then checks it.
  template <class I>
  static ComPtr<I> create(const CLSID& clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
    return object;
  }
};

// Both filters are made by class id. The caption filter reports its own class id, the frame filter
// lists exactly its one page, and each page class can be created.
TEST_F(InksetModule, MakesBothFiltersAndPagesByClassId) {
  auto caption = create<IvzDrawCaption>(CLSID_DrawCaption);
  auto frame = create<IvzDrawFrame>(CLSID_DrawFrame);
  ASSERT_TRUE(caption && frame);
  CLSID clsid{};
  caption.as<IPersistStream>()->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_DrawCaption);
  CAUUID pages{};
  ASSERT_EQ(frame.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], CLSID_DrawFrameProp);
  // GetPages allocated the array, so the caller frees it.
  CoTaskMemFree(pages.pElems);
  for (const CLSID& page : {CLSID_DrawCaptionProp, CLSID_DrawFrameProp}) {
    ComPtr<IPropertyPage> p;
    EXPECT_EQ(CoCreateInstance(page, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, p.putVoid()), S_OK);
  }
}

TEST_F(InksetModule, CaptionFilterDrawsInAGraph) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()), S_OK);
  HRESULT hr = S_OK;
  // A 160 x 120 RGB24 source of uniform grey (0x80) every 5 ms. No source byte is ever 255.
  auto source = adopt(new CPatternSource(&hr, makeRgb24Type(160, 120), [] { return std::vector<BYTE>(160 * 120 * 3, 0x80); }, 5ms));
  auto renderer = adopt(new CFrameRenderer(&hr));
  auto caption = create<IBaseFilter>(CLSID_DrawCaption);
  ASSERT_TRUE(caption);
  // The caption text is set before the graph is connected.
  caption.as<IvzDrawCaption>()->setCaption("Inkset");
  ASSERT_EQ(graph->AddFilter(source.get(), u"source"), S_OK);
  ASSERT_EQ(graph->AddFilter(caption.get(), u"caption"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.get(), u"renderer"), S_OK);
  ComPtr<IPin> in, out;
  ASSERT_EQ(caption->FindPin(u"In", in.put()), S_OK);
  ASSERT_EQ(caption->FindPin(u"Out", out.put()), S_OK);
  // A null media type lets the pins settle their own type.
  ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), in.get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(out.get(), renderer->GetPin(0), nullptr), S_OK);
  auto control = graph.as<IMediaControl>();
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // The frame must have the full 160*120*3 size. More than 30 bytes of 255 must appear within its
  // first 18 rows (18*160*3 bytes), and only the caption can have drawn them.
  EXPECT_TRUE(renderer->waitForFrame([](const std::vector<BYTE>& f) {
    return f.size() == 160u * 120u * 3u && std::count(f.begin(), f.begin() + 18 * 160 * 3, BYTE{255}) > 30;
  }));
  // The graph stops before the filters are removed, so no frame is in flight during removal.
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
  for (IBaseFilter* f : std::initializer_list<IBaseFilter*>{renderer.get(), caption.get(), source.get()})
    graph->RemoveFilter(f);
}

}  // namespace
