// Intelligent connect through registered "decoders" chosen by merit.
#include "intelligent_connect.h"

#include "filter_mapper.h"
#include "graph_fixture.h"
#include "pin_utils.h"
#include "settings_store.h"

namespace platform::media::testing {
namespace {

// Class ids under which the suite registers its test decoders, splitter and renderer; the tests
// compare inserted filters against them through classOf.
constexpr CLSID kDecoderMp42 = com::guid("{D0000000-0000-4000-8000-000000000001}");
constexpr CLSID kDecoderMp42Weak = com::guid("{D0000000-0000-4000-8000-000000000002}");
constexpr CLSID kDecoderDv = com::guid("{D0000000-0000-4000-8000-000000000003}");
constexpr CLSID kDecoderMjpg = com::guid("{D0000000-0000-4000-8000-000000000004}");
constexpr CLSID kDecoderLying = com::guid("{D0000000-0000-4000-8000-000000000005}");
constexpr CLSID kDecoderDoNotUse = com::guid("{D0000000-0000-4000-8000-000000000006}");
constexpr CLSID kSplitter = com::guid("{D0000000-0000-4000-8000-000000000008}");
constexpr CLSID kAudioRenderer = com::guid("{D0000000-0000-4000-8000-000000000009}");

// The exact type the splitter's input pin accepts; the splitter's registry entry instead offers a
// GUID_NULL subtype, which the mapper matches against any subtype.
const com::PinMediaType kStream{MEDIATYPE_Stream, MEDIASUBTYPE_None};

// One test decoder described twice: registeredIn goes into the mapper entry, actualIn into the
// real pin. Only the lying decoder has two different values, so a connect that trusts the entry
// alone would pick it and then fail on the pin.
struct Decoder {
  CLSID clsid;
  const char* name;
  // Higher merit is tried first; MERIT_DO_NOT_USE keeps an entry out of selection even when its
  // types match.
  DWORD merit;
  com::PinMediaType registeredIn;  // what its entry says
  com::PinMediaType actualIn;      // what its pin takes
  com::PinMediaType out;
};

// MP42 -> RGB (two of them, by merit), DV -> MJPG -> RGB, a decoder whose
// entry promises MP43 that its pin refuses, and a working MP43 decoder that
// must not be used.
const Decoder kDecoders[] = {
    {kDecoderMp42, "MP42 decoder", 0x600000, kMp42, kMp42, kRgb},
    {kDecoderMp42Weak, "Weak MP42 decoder", 0x400000, kMp42, kMp42, kRgb},
    {kDecoderDv, "DV decoder", 0x600000, kDv, kDv, kMjpg},
    {kDecoderMjpg, "MJPG decoder", 0x500000, kMjpg, kMjpg, kRgb},
    {kDecoderLying, "Lying decoder", 0x800000, kMp43, kPcm, kRgb},
    {kDecoderDoNotUse, "Unused decoder", MERIT_DO_NOT_USE, kMp43, kMp43, kRgb},
};

// Registers every decoder, the splitter and the audio renderer once per suite, both as mapper
// entries and as local class factories. The cookies collected while registering let
// TearDownTestSuite revoke the classes.
class IntelligentConnectTest : public GraphFixture {
 protected:
  static void SetUpTestSuite() {
    // Wipes existing class registrations so that entries left by other suites cannot be selected
    // alongside the test decoders.
    settings::Store::instance().deleteKey(settings::Hive::ClassesRoot, "CLSID");
    for (const Decoder& d : kDecoders) {
      com::PinInfo in;
      in.name = "In";
      in.mediaTypes = {d.registeredIn};
      com::PinInfo out;
      out.name = "Out";
      out.output = true;
      out.mediaTypes = {d.out};
      // ASSERT_EQ returns from SetUpTestSuite on failure, so any decoders after the failing one
      // are left unregistered.
      ASSERT_EQ(com::registerFilter(com::FilterInfo(d.clsid, d.name, d.merit, {in, out})), S_OK);
      const Decoder decoder = d;
      // The lambda captures a copy of the row, so the factory builds a filter whose input takes
      // actualIn rather than the registered type.
      com::ComPtr<IClassFactory> factory(new TestFilterFactory([decoder] {
        return new TestFilter(decoder.name, TestFilter::Role::Plain,
                              {{u"In", PINDIR_INPUT, {decoder.actualIn}}, {u"Out", PINDIR_OUTPUT, {decoder.out}}},
                              decoder.clsid);
      }));
      // The cookie is kept so that TearDownTestSuite can revoke the class again.
      cookies().push_back(com::registerLocalClass(d.clsid, factory.get()));
    }
    // A splitter of a byte stream into video and audio, and an audio renderer.
    registerOther(com::FilterInfo(kSplitter, "Splitter", 0x600000,
                                  {pinEntry("In", false, {MEDIATYPE_Stream, GUID_NULL}), pinEntry("Video", true, kRgb),
                                   pinEntry("Audio", true, kPcm)}),
                  [] {
                    // The real input pin accepts only kStream, whereas the entry above offers
                    // {Stream, GUID_NULL}.
                    return new TestFilter("Splitter", TestFilter::Role::Plain,
                                          {{u"In", PINDIR_INPUT, {kStream}},
                                           {u"Video", PINDIR_OUTPUT, {kRgb}},
                                           {u"Audio", PINDIR_OUTPUT, {kPcm}}},
                                          kSplitter);
                  });
    // Role::Renderer marks this filter as a place where Render may stop; it is the only registered
    // renderer, and it takes PCM only.
    registerOther(com::FilterInfo(kAudioRenderer, "Audio renderer", 0x600000, {pinEntry("In", false, kPcm)}), [] {
      return new TestFilter("Audio renderer", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kPcm}}},
                            kAudioRenderer);
    });
  }
  // Builds a mapper pin entry that carries a single media type.
  static com::PinInfo pinEntry(const char* name, bool output, com::PinMediaType type) {
    com::PinInfo pin;
    pin.name = name;
    pin.output = output;
    pin.mediaTypes = {type};
    return pin;
  }
  // Registers a non-decoder filter in both places, as SetUpTestSuite does for each decoder.
  static void registerOther(const com::FilterInfo& entry, std::function<TestFilter*()> make) {
    ASSERT_EQ(com::registerFilter(entry), S_OK);
    com::ComPtr<IClassFactory> factory(new TestFilterFactory(std::move(make)));
    cookies().push_back(com::registerLocalClass(entry.clsid, factory.get()));
  }
  static void TearDownTestSuite() {
    for (DWORD c : cookies()) com::revokeLocalClass(c);
    cookies().clear();
  }
  // A function-local static lets the static set-up and tear-down share one list without an
  // out-of-class definition.
  static std::vector<DWORD>& cookies() {
    static std::vector<DWORD> list;
    return list;
  }

  // Gives GUID_NULL for an empty pointer, and also when GetClassID leaves the value untouched.
  static CLSID classOf(const com::ComPtr<IBaseFilter>& f) {
    CLSID clsid = GUID_NULL;
    if (f) f->GetClassID(&clsid);
    return clsid;
  }
  // The classes of the filters between `output` and the pin it finally reaches.
  static std::vector<CLSID> chainFrom(IPin* output) {
    // Starts at the filter on the far side of `output`. Each filter that has outputs is recorded,
    // and the walk follows its first output. It stops at a filter with no outputs (the sink) or
    // when ownerOf gives nothing. For a DV source this records the DV decoder, then the MJPG
    // decoder, then stops at the sink. For a direct connection the sink comes first, so the chain
    // is empty.
    std::vector<CLSID> chain;
    for (auto down = ownerOf(peerOf(output).get()); down;) {
      const auto outs = pinsOf(down.get(), PINDIR_OUTPUT);
      if (outs.empty()) break;
      chain.push_back(classOf(down));
      down = ownerOf(peerOf(outs[0].get()).get());
    }
    return chain;
  }
};

// The source and sink types already match, so nothing is inserted and the graph still holds just
// its two filters.
TEST_F(IntelligentConnectTest, Connect_DirectWhenTheTypesMatch) {
  const auto src = source("src", kRgb), sink = renderer("sink", kRgb);
  add(src);
  add(sink);
  EXPECT_EQ(graph->Connect(src->pin(0), sink->pin(0)), S_OK);
  EXPECT_TRUE(chainFrom(src->pin(0)).empty());
  EXPECT_EQ(filters().size(), 2u);
}

// Both MP42 decoders accept the type, and 0x600000 beats 0x400000, so only the stronger one is
// added. The name lookup shows that it joins the graph under its registered name.
TEST_F(IntelligentConnectTest, Connect_InsertsTheDecoderOfHighestMerit) {
  const auto src = source("src", kMp42), sink = renderer("sink", kRgb);
  add(src);
  add(sink);
  EXPECT_EQ(graph->Connect(src->pin(0), sink->pin(0)), S_OK);
  EXPECT_EQ(chainFrom(src->pin(0)), std::vector<CLSID>{kDecoderMp42});
  EXPECT_EQ(filters().size(), 3u);
  com::ComPtr<IBaseFilter> byName;
  EXPECT_EQ(graph->FindFilterByName(u"MP42 decoder", byName.put()), S_OK);
}

// The DV decoder outputs MJPG, which the sink refuses, so a second hop through the MJPG decoder is
// needed to reach RGB.
TEST_F(IntelligentConnectTest, Connect_InsertsTwoDecodersInARow) {
  const auto src = source("src", kDv), sink = renderer("sink", kRgb);
  add(src);
  add(sink);
  EXPECT_EQ(graph->Connect(src->pin(0), sink->pin(0)), S_OK);
  EXPECT_EQ(chainFrom(src->pin(0)), (std::vector<CLSID>{kDecoderDv, kDecoderMjpg}));
  EXPECT_EQ(filters().size(), 4u);
}

// The lying decoder is chosen first (merit 0x800000) but its pin refuses MP43, and the do-not-use
// decoder is never chosen. Any filter added while trying must be removed again, leaving two
// filters and both pins unconnected.
TEST_F(IntelligentConnectTest, Connect_FailingLeavesTheGraphAsItWas) {
  // Only the lying decoder's entry and the unused decoder take MP43.
  const auto src = source("src", kMp43), sink = renderer("sink", kRgb);
  add(src);
  add(sink);
  EXPECT_EQ(graph->Connect(src->pin(0), sink->pin(0)), VFW_E_CANNOT_CONNECT);
  EXPECT_EQ(filters().size(), 2u);
  EXPECT_FALSE(peerOf(src->pin(0)));
  EXPECT_FALSE(peerOf(sink->pin(0)));
}

// The splitter's video reaches the sink while its audio output stays unconnected. That leftover
// output makes the result VFW_S_PARTIAL_RENDER rather than S_OK.
TEST_F(IntelligentConnectTest, Connect_ThroughASplitterWithAnOutputLeftOver) {
  const auto src = source("src", kStream), sink = renderer("sink", kRgb);
  add(src);
  add(sink);
  EXPECT_EQ(graph->Connect(src->pin(0), sink->pin(0)), VFW_S_PARTIAL_RENDER);
  EXPECT_EQ(chainFrom(src->pin(0)), std::vector<CLSID>{kSplitter});
  EXPECT_TRUE(peerOf(sink->pin(0)));
}

// Filter counts trace the graph. The PCM source plus its renderer make 2. Adding `file` makes 3,
// and its render adds the splitter and a second audio renderer, giving 5; the RGB video has no
// renderer. The failed MP43 render adds nothing beyond `other`, giving 6.
TEST_F(IntelligentConnectTest, Render_EndsAtRegisteredRenderers) {
  const auto audio = source("audio", kPcm);
  add(audio);
  EXPECT_EQ(graph->Render(audio->pin(0)), S_OK);
  EXPECT_EQ(classOf(ownerOf(peerOf(audio->pin(0)).get())), kAudioRenderer);

  // The splitter's video finds no renderer; its audio does.
  const auto file = source("file", kStream);
  add(file);
  EXPECT_EQ(graph->Render(file->pin(0)), VFW_S_PARTIAL_RENDER);
  EXPECT_EQ(filters().size(), 5u);

  // MP43 finds nothing: nothing stays behind.
  const auto other = source("other", kMp43);
  add(other);
  EXPECT_EQ(graph->Render(other->pin(0)), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(filters().size(), 6u);
}

// One selection query: the types offered, whether candidates must have an output pin, and the
// expected class ids in order.
struct MapperCase {
  const char* what;
  std::vector<com::PinMediaType> offered;
  bool needOutput;
  std::vector<CLSID> expected;
};

// Mirrors the decoder entries (without pin names) and adds a 0x300000 renderer whose only pin
// takes {GUID_NULL, GUID_NULL}, that is, any type. It has no output.
TEST(FilterMapperTest, SelectFilters_ByTypeAndFallingMerit) {
  std::vector<com::FilterInfo> registered;
  for (const Decoder& d : kDecoders) {
    com::PinInfo in;
    in.mediaTypes = {d.registeredIn};
    com::PinInfo out;
    out.output = true;
    registered.emplace_back(d.clsid, d.name, d.merit, std::vector<com::PinInfo>{in, out});
  }
  com::PinInfo anyIn;
  anyIn.mediaTypes = {{GUID_NULL, GUID_NULL}};
  const CLSID kRenderer = com::guid("{D0000000-0000-4000-8000-000000000007}");
  registered.emplace_back(kRenderer, "Any renderer", 0x300000, std::vector<com::PinInfo>{anyIn});

  // Results come in falling merit. For MP42: 0x600000, 0x400000, then the 0x300000 renderer, which
  // is dropped once an output is needed. With the video wildcard, MP42 and DV tie at 0x600000 and
  // keep their registration order. PCM matches only the renderer, which has no output, so the list
  // is empty.
  const MapperCase cases[] = {
      {"two MP42 decoders, stronger first; the any-type renderer too", {kMp42}, false,
       {kDecoderMp42, kDecoderMp42Weak, kRenderer}},
      {"renderers skipped when an output is needed", {kMp42}, true, {kDecoderMp42, kDecoderMp42Weak}},
      {"merit at do-not-use is never chosen", {kMp43}, true, {kDecoderLying}},
      {"a wildcard subtype offered", {{MEDIATYPE_Video, GUID_NULL}}, true,
       {kDecoderLying, kDecoderMp42, kDecoderDv, kDecoderMjpg, kDecoderMp42Weak}},
      {"nothing offered: only any-type inputs", {}, false, {kRenderer}},
      {"no match", {kPcm}, true, {}},
  };
  for (const MapperCase& c : cases) {
    std::vector<CLSID> got;
    // Only the class ids are compared; c.what labels whichever case fails.
    for (const auto& f : selectFilters(registered, c.offered, c.needOutput)) got.push_back(f.clsid);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace platform::media::testing
