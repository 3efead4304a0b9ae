// The system filter wrappers, the wrapper base and device enumeration, over
// stand-ins registered in this process under the system class ids.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "class_registry.h"
#include "counting_renderer.h"
#include "media.h"
#include "property_page.h"
#include "runtime.h"
#include "test_filters.h"
#include "test_wrap.h"
#include "vzAsyncReaderFilter.h"
#include "vzAudioRenderFilter.h"
#include "vzCaptureFilter.h"
#include "vzDVSplitterFilter.h"
#include "vzEncoderFilter.h"
#include "vzFilterEnumerator.h"
#include "vzInfPinTeeFilter.h"
#include "vzSmartTeeFilter.h"
#include "vzVideoRenderFilter.h"

namespace {

namespace com = platform::com;
using platform::mediabase::testing::CCountingRenderer;
using namespace platform::media::testing;

constexpr CLSID kAsyncReader = com::guid("{E436EBB5-524F-11CE-9F53-0020AF0BA770}");
constexpr CLSID kDVSplitter = com::guid("{4EB31670-9FC6-11CF-AF6E-00AA00B67A42}");
constexpr CLSID kInfTee = com::guid("{F8388A40-D5BB-11D0-BE5A-0080C706568E}");
constexpr CLSID kSmartTee = com::guid("{CC58E280-8AA1-11D1-B3F1-00AA003761C5}");
constexpr CLSID kVideoRenderer = com::guid("{70E102B0-5556-11CE-97C0-00AA0055595A}");
constexpr CLSID kPageId = com::guid("{0F6D2C61-7A3E-4E0B-8C55-5A1B2C3D4E5F}");

// A file source stand-in: remembers the file it was asked to open and
// names one property page.
class FakeFileSource : public CCountingRenderer, public IFileSourceFilter, public ISpecifyPropertyPages {
 public:
  explicit FakeFileSource(HRESULT* phr) : CCountingRenderer(phr) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CCountingRenderer::NonDelegatingQueryInterface(riid, ppv);
  }
  // Records the name it was asked to open, so a test can check how the wrapper converted it to
  // UTF-16. Only the name missing.avi fails.
  HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) override {
    lastLoaded() = fileName ? fileName : u"";
    return lastLoaded() == u"missing.avi" ? E_FAIL : S_OK;
  }
  HRESULT GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  // Lists one page in memory from CoTaskMemAlloc, which the caller of GetPages frees.
  HRESULT GetPages(CAUUID* pages) override {
    pages->cElems = 1;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    pages->pElems[0] = kPageId;
    return S_OK;
  }
  // A function-local static shared by every instance, so the name outlives the filter the wrapper
  // created.
  static std::u16string& lastLoaded() {
    static std::u16string name;
    return name;
  }
};

// A video renderer stand-in whose window keeps what it is told.
class FakeVideoRenderer : public CCountingRenderer, public IVideoWindow {
 public:
  explicit FakeVideoRenderer(HRESULT* phr) : CCountingRenderer(phr) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    return CCountingRenderer::NonDelegatingQueryInterface(riid, ppv);
  }
  // Each window property is stored and answered as given, so the wrapper's setters can be checked
  // through its getters.
  HRESULT put_WindowStyle(LONG v) override { return set(_style, v); }
  HRESULT get_WindowStyle(LONG* v) override { return get(_style, v); }
  HRESULT put_AutoShow(LONG v) override { return set(_autoShow, v); }
  HRESULT get_AutoShow(LONG* v) override { return get(_autoShow, v); }
  HRESULT put_Visible(LONG v) override { return set(_visible, v); }
  HRESULT get_Visible(LONG* v) override { return get(_visible, v); }
  HRESULT put_Left(LONG v) override { return set(_left, v); }
  HRESULT get_Left(LONG* v) override { return get(_left, v); }
  HRESULT put_Width(LONG v) override { return set(_width, v); }
  HRESULT get_Width(LONG* v) override { return get(_width, v); }
  HRESULT put_Top(LONG v) override { return set(_top, v); }
  HRESULT get_Top(LONG* v) override { return get(_top, v); }
  HRESULT put_Height(LONG v) override { return set(_height, v); }
  HRESULT get_Height(LONG* v) override { return get(_height, v); }
  HRESULT put_Owner(OAHWND v) override {
    _owner = v;
    return S_OK;
  }
  HRESULT get_Owner(OAHWND* v) override {
    *v = _owner;
    return S_OK;
  }

 private:
  static HRESULT set(LONG& member, LONG v) {
    member = v;
    return S_OK;
  }
  static HRESULT get(LONG member, LONG* v) {
    *v = member;
    return S_OK;
  }
  // The window starts at 320 by 240 at 0,0, which is what a fresh wrapper reads as its size and
  // position.
  LONG _style = 0, _autoShow = OATRUE, _visible = OAFALSE, _left = 0, _width = 320, _top = 0, _height = 240;
  OAHWND _owner = 0;
};

// A class factory that builds a new object on each call from the stored function and refuses
// aggregation.
class Factory final : public com::ComObject<IClassFactory> {
 public:
  explicit Factory(std::function<IUnknown*()> make) : _make(std::move(make)) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* object = _make();
    // One reference is held across the query and dropped after it, whatever the query returned.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  std::function<IUnknown*()> _make;
};

template <class T>
IUnknown* makeBase() {
  HRESULT hr = S_OK;
  return static_cast<IBaseFilter*>(new T(&hr));
}

// A plain test filter with one input pin and one output pin, named by the label.
IUnknown* makePlain(const char* label) {
  return static_cast<IBaseFilter*>(new TestFilter(label, TestFilter::Role::Plain,
                                                  {{u"In", PINDIR_INPUT, {}}, {u"Out", PINDIR_OUTPUT, {}}}));
}

class SystemFilters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    add(kAsyncReader, [] { return makeBase<FakeFileSource>(); });
    add(kVideoRenderer, [] { return makeBase<FakeVideoRenderer>(); });
    add(kDVSplitter, [] { return makePlain("DV Splitter"); });
    add(kInfTee, [] { return makePlain("Infinite Pin Tee"); });
    add(kSmartTee, [] { return makePlain("Smart Tee"); });
  }
  // Revokes every registration by its cookie, so suites that run later in the process find those
  // class ids unregistered.
  static void TearDownTestSuite() {
    for (DWORD c : cookies()) com::revokeLocalClass(c);
    cookies().clear();
  }
  // Keeps the cookie of each registration, including those a Devices test adds, so
  // TearDownTestSuite can revoke it.
  static void add(const CLSID& clsid, std::function<IUnknown*()> make) {
    com::ComPtr<IClassFactory> factory(new Factory(std::move(make)));
    cookies().push_back(com::registerLocalClass(clsid, factory.get()));
  }
  static std::vector<DWORD>& cookies() {
    static std::vector<DWORD> list;
    return list;
  }
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

template <class T>
koObjectPtr<T> make(const char* name) {
  return koObjectPtr<T>(new T(name));
}

TEST_F(SystemFilters, EveryWrapperIsValidWithItsOwnClassInformation) {
  auto reader = make<vzAsyncReaderFilter>("Clip");
  auto splitter = make<vzDVSplitterFilter>("DV");
  auto inf = make<vzInfPinTeeFilter>("Tee");
  auto smart = make<vzSmartTeeFilter>("Smart");
  auto renderer = make<vzVideoRenderFilter>("Window");  // the plain renderer: no default one here
  for (vzFilter* f : {static_cast<vzFilter*>(reader), static_cast<vzFilter*>(splitter), static_cast<vzFilter*>(inf),
                      static_cast<vzFilter*>(smart), static_cast<vzFilter*>(renderer)}) {
    EXPECT_TRUE(f->isValid()) << f->getName().c_str();
    EXPECT_TRUE(f->isDerivedFrom(vzFilter::getStaticClassType()));
  }
  // Only the reader counts as a source filter; the splitter does not.
  EXPECT_TRUE(reader->isDerivedFrom(vzSourceFilter::getStaticClassType()));
  EXPECT_FALSE(splitter->isDerivedFrom(vzSourceFilter::getStaticClassType()));
  EXPECT_TRUE(inf->getClassType() == vzInfPinTeeFilter::getStaticClassType());
  EXPECT_EQ(inf->getNumInputPins(), 1u);
  EXPECT_EQ(inf->getNumOutputPins(), 1u);
  // The tee has a single output, so index 1 reads as not connected, and index 0 has no downstream
  // filter because nothing was connected.
  EXPECT_FALSE(inf->isOutputConnected(1));
  EXPECT_TRUE(inf->getDownStreamFilter(0) == nullptr);
}

TEST_F(SystemFilters, AsyncReaderLoadsAndShowsWhatTheFrameReported) {
  auto reader = make<vzAsyncReaderFilter>("Clip");
  EXPECT_STREQ(reader->getFriendlyName().c_str(), "Async Reader");
  EXPECT_STREQ(reader->getName().c_str(), "Clip");
  EXPECT_TRUE(reader->load("ビデオ.avi"));
  EXPECT_EQ(FakeFileSource::lastLoaded(), u"ビデオ.avi");
  EXPECT_FALSE(reader->load("missing.avi"));
  EXPECT_EQ(reader->getNumPropertyPages(), 1u);
  EXPECT_STREQ(reader->getPropertyPageName(7).c_str(), "Source Property Page");
  // No QApplication here: the frame shows nothing and says so.
  EXPECT_FALSE(reader->showPropertyPage(0, 0));
}

TEST_F(SystemFilters, VideoRendererWindowAccessors) {
  auto renderer = make<vzVideoRenderFilter>("Window");
  unsigned width = 0, height = 0;
  renderer->getVideoWindowSize(width, height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(320u, 240u));
  renderer->setVideoWindowSize(640, 480);
  renderer->setVideoWindowPosition(10, 20);
  renderer->setVisible(true);
  // The owner and the style pass through as plain numbers and read back unchanged below.
  renderer->setWindowOwner(0x1234);
  renderer->setWindowStyle(0x40000000);
  int left = 0, top = 0;
  renderer->getVideoWindowPosition(left, top);
  renderer->getVideoWindowSize(width, height);
  EXPECT_EQ(std::make_pair(left, top), std::make_pair(10, 20));
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(640u, 480u));
  EXPECT_TRUE(renderer->getVisible());
  EXPECT_EQ(renderer->getWindowOwner(), HWND{0x1234});
  EXPECT_EQ(renderer->getWindowStyle(), 0x40000000);
}

TEST(SystemFiltersMissing, InvalidWrappersAnswerTheirDefaults) {
  CoInitialize(nullptr);
  auto reader = make<vzAsyncReaderFilter>("Clip");
  EXPECT_FALSE(reader->isValid());
  EXPECT_FALSE(reader->load("clip.avi"));
  EXPECT_EQ(reader->getNumInputPins() + reader->getNumOutputPins(), 0u);
  EXPECT_FALSE(reader->showPropertyPage(0, 0));
  auto renderer = make<vzVideoRenderFilter>("Window");
  EXPECT_FALSE(renderer->isValid());
  unsigned width = 0, height = 0;
  int left = 0, top = 0;
  renderer->getVideoWindowSize(width, height);
  renderer->getVideoWindowPosition(left, top);
  // Width, height, left and top start at 0 and come back as 1, so the invalid renderer writes its
  // own defaults into them.
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(1u, 1u));
  EXPECT_EQ(std::make_pair(left, top), std::make_pair(1, 1));
  EXPECT_FALSE(renderer->getVisible());
  EXPECT_FALSE(make<vzDVSplitterFilter>("DV")->isValid());
  // A wrapper given a null filter is invalid and finds no upstream filter.
  auto none = koObjectPtr<graphery::testing::WrappedFilter>(new graphery::testing::WrappedFilter(nullptr, "-"));
  EXPECT_FALSE(none->isValid());
  EXPECT_TRUE(none->getUpStreamFilter(0) == nullptr);
  CoUninitialize();
}

// Devices: registered entries of a category, walked in key order. A test's
// entries are removed at its end: the store is the process's.
class Devices : public SystemFilters {
 protected:
  // Each device a test registered is unregistered before the COM teardown, so the next test starts
  // from empty categories.
  void TearDown() override {
    for (const com::FilterInfo& entry : registered)
      EXPECT_EQ(com::unregisterFilter(entry.clsid, entry.category, entry.instance), S_OK) << entry.name;
    SystemFilters::TearDown();
  }
  // The entry is recorded before it is registered, so TearDown finds it whatever happens later in
  // the test.
  void registerDevice(const CLSID& category, const char* key, const char* name, const CLSID& clsid) {
    registered.emplace_back(clsid, name, 0x200000, std::vector<com::PinInfo>{}, category, key);
    ASSERT_EQ(com::registerFilter(registered.back()), S_OK);
  }
  std::vector<com::FilterInfo> registered;
};

constexpr CLSID kMicrophone = com::guid("{5C1D0E8A-2222-4B7C-8D9E-000000000001}");
constexpr CLSID kNowhere = com::guid("{5C1D0E8A-2222-4B7C-8D9E-000000000002}");
constexpr CLSID kEncoder = com::guid("{5C1D0E8A-2222-4B7C-8D9E-000000000003}");

// With no entries, every category value from 0 to 5 yields nothing, and nextFilter sets the holder
// it was given to null.
TEST_F(Devices, NoneRegisteredYieldsNothing) {
  for (int c = 0; c <= 5; ++c) {
    koObjectPtr<vzFilterEnumerator> e(new vzFilterEnumerator(static_cast<vzFilterEnumerator::CategoryEnum>(c)));
    koObjectPtr<vzFilter> out = make<vzDVSplitterFilter>("stale");
    EXPECT_FALSE(e->nextFilter(out)) << c;
    EXPECT_TRUE(out == nullptr);
    e->reset();
  }
}

TEST_F(Devices, SkipsAudioSourceUncreatableAndNamelessDevices) {
  add(kMicrophone, [] { return makePlain("Microphone"); });
  add(kEncoder, [] { return makePlain("Encoder"); });
  // The keys a to e set the walk order: a is skipped for the name Audio Source, b because its
  // class cannot be created, and c for its empty name, so only d and e are returned, in key order.
  registerDevice(CLSID_AudioInputDeviceCategory, "a", "Audio Source", kMicrophone);
  registerDevice(CLSID_AudioInputDeviceCategory, "b", "Broken", kNowhere);
  registerDevice(CLSID_AudioInputDeviceCategory, "c", "", kMicrophone);
  registerDevice(CLSID_AudioInputDeviceCategory, "d", "Microphone", kMicrophone);
  registerDevice(CLSID_AudioInputDeviceCategory, "e", "Line In", kMicrophone);
  // One entry in each of two other categories checks that each enumerator keeps to its own
  // category.
  registerDevice(CLSID_VideoCompressorCategory, "x", "Test Codec", kEncoder);
  registerDevice(CLSID_AudioRendererCategory, "y", "Speakers", kMicrophone);

  koObjectPtr<vzFilterEnumerator> inputs(new vzFilterEnumerator(vzFilterEnumerator::AudioInputDeviceCategory));
  std::vector<std::string> names;
  koObjectPtr<vzFilter> device;
  while (inputs->nextFilter(device)) {
    // Audio input devices come back as capture wrappers whose name is their friendly name.
    ASSERT_TRUE(device->getClassType() == vzCaptureFilter::getStaticClassType());
    auto* capture = static_cast<vzCaptureFilter*>(device.get());
    EXPECT_STREQ(capture->getName().c_str(), capture->getFriendlyName().c_str());
    EXPECT_EQ(capture->getCapturePinIndex(), -1);  // no pin tells its category
    EXPECT_EQ(capture->getPreviewPinIndex(), -1);
    EXPECT_FALSE(capture->isAnalogVideo());
    EXPECT_FALSE(capture->isDigitalVideo());
    // The four outputs start at 7 and still sum to 28 afterward, so getAllocatorProperties writes
    // nothing for a device with no capture pin.
    long buffers = 7, size = 7, align = 7, prefix = 7;
    capture->getAllocatorProperties(0, buffers, size, align, prefix);
    EXPECT_EQ(buffers + size + align + prefix, 28);
    names.push_back(capture->getName().c_str());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Microphone", "Line In"}));
  // After reset the walk starts again from the first device it returned.
  inputs->reset();
  ASSERT_TRUE(inputs->nextFilter(device));
  EXPECT_STREQ(device->getName().c_str(), "Microphone");

  // The compressor category yields its one entry as an encoder wrapper and then nothing.
  koObjectPtr<vzFilterEnumerator> codecs(new vzFilterEnumerator(vzFilterEnumerator::VideoCompressorCategory));
  ASSERT_TRUE(codecs->nextFilter(device));
  ASSERT_TRUE(device->isDerivedFrom(vzEncoderFilter::getStaticClassType()));
  EXPECT_STREQ(static_cast<vzEncoderFilter*>(device.get())->getFriendlyName().c_str(), "Test Codec");
  EXPECT_FALSE(codecs->nextFilter(device));

  koObjectPtr<vzFilterEnumerator> speakers(new vzFilterEnumerator(vzFilterEnumerator::AudioRendererCategory));
  ASSERT_TRUE(speakers->nextFilter(device));
  EXPECT_TRUE(device->isDerivedFrom(vzAudioRenderFilter::getStaticClassType()));
  EXPECT_STREQ(device->getName().c_str(), "Speakers");
}

}  // namespace
