// The two tees: fan-out to every connected output, one free pin always on
// the infinite tee, and a preview that drops frames instead of holding up
// capture.
#include <cstring>

#include "graph_fixture.h"
#include "sysfilters_ids.h"

namespace platform::sysfilters::testing {
namespace {

// A raw byte-stream type with no format block, for tees that copy samples without looking at them.
CMediaType bytesType() {
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Stream);
  mt.SetSubtype(&MEDIASUBTYPE_None);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

// Each sample is 64 bytes: the sample number n in its first sizeof(long) bytes and zeros after it.
// The lambda reports all 64 bytes as used.
com::ComPtr<CPatternSource> numberSource(long frames) {
  return com::ComPtr<CPatternSource>(new CPatternSource(bytesType(), frames, 10'000, 64, [](long n, BYTE* data, long) {
    std::memset(data, 0, 64);
    std::memcpy(data, &n, sizeof n);
    return 64L;
  }));
}

// Asks for output pins by index until none is returned; with pins 0 to 3 present the count is 4.
int outputCount(IBaseFilter* filter) {
  int n = 0;
  while (GraphTest::pinOf(filter, PINDIR_OUTPUT, n)) ++n;
  return n;
}

class TeeTest : public GraphTest {};

TEST_F(TeeTest, InfiniteTeeFeedsEveryOutputAndKeepsOneFree) {
  auto source = numberSource(20);
  add(source.get(), u"Source");
  auto tee = create(CLSID_InfTee, u"Tee");
  EXPECT_EQ(outputCount(tee.get()), 1);
  // Outputs connect only after the input.
  com::ComPtr<CFrameRenderer> early(new CFrameRenderer(GUID_NULL, GUID_NULL));
  add(early.get(), u"Early");
  // Before the input is connected the free output refuses a connection.
  EXPECT_TRUE(FAILED(graph->ConnectDirect(pinOf(tee.get(), PINDIR_OUTPUT).get(), early->InputPin(), nullptr)));

  ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), pinOf(tee.get(), PINDIR_INPUT).get(), nullptr), S_OK);
  com::ComPtr<CFrameRenderer> a(new CFrameRenderer(MEDIATYPE_Stream, GUID_NULL));
  com::ComPtr<CFrameRenderer> b(new CFrameRenderer(MEDIATYPE_Stream, GUID_NULL));
  com::ComPtr<CFrameRenderer> c(new CFrameRenderer(MEDIATYPE_Stream, GUID_NULL));
  add(a.get(), u"A");
  add(b.get(), u"B");
  add(c.get(), u"C");
  ASSERT_EQ(graph->ConnectDirect(pinOf(tee.get(), PINDIR_OUTPUT, 0).get(), a->InputPin(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pinOf(tee.get(), PINDIR_OUTPUT, 1).get(), b->InputPin(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pinOf(tee.get(), PINDIR_OUTPUT, 2).get(), c->InputPin(), nullptr), S_OK);
  // Three connected outputs plus the new free one.
  EXPECT_EQ(outputCount(tee.get()), 4);
  // Disconnecting the middle one leaves it as the one free pin.
  graph->Disconnect(pinOf(tee.get(), PINDIR_OUTPUT, 1).get());
  graph->Disconnect(b->InputPin());
  EXPECT_EQ(outputCount(tee.get()), 3);

  // Two renderers are fed: B is no longer connected.
  ASSERT_TRUE(runToCompletion(2));
  EXPECT_EQ(a->rendered(), 20);
  EXPECT_EQ(c->rendered(), 20);
  EXPECT_EQ(b->rendered(), 0);
  long last = -1;
  // The first bytes of C's last sample hold its sample number; 19 is the last of 0 to 19, so C saw
  // the stream to its end.
  std::memcpy(&last, c->lastSample().data(), sizeof last);
  EXPECT_EQ(last, 19);
}

TEST_F(TeeTest, SmartTeePreviewDropsFramesButCaptureGetsAll) {
  auto source = numberSource(40);
  add(source.get(), u"Source");
  auto tee = create(CLSID_SmartTee, u"Smart Tee");
  // The smart tee has two fixed outputs: 0 is taken as capture and 1 as preview.
  ASSERT_EQ(outputCount(tee.get()), 2);
  ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), pinOf(tee.get(), PINDIR_INPUT).get(), nullptr), S_OK);
  com::ComPtr<CFrameRenderer> capture(new CFrameRenderer(MEDIATYPE_Stream, GUID_NULL));
  // Only the preview renderer gets the 20 ms argument. The capture count must still reach all 40
  // samples while the preview count stays below 40.
  com::ComPtr<CFrameRenderer> preview(new CFrameRenderer(MEDIATYPE_Stream, GUID_NULL, std::chrono::milliseconds(20)));
  add(capture.get(), u"Capture");
  add(preview.get(), u"Preview");
  ASSERT_EQ(graph->ConnectDirect(pinOf(tee.get(), PINDIR_OUTPUT, 0).get(), capture->InputPin(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pinOf(tee.get(), PINDIR_OUTPUT, 1).get(), preview->InputPin(), nullptr), S_OK);
  ASSERT_TRUE(runToCompletion(2));
  EXPECT_EQ(capture->rendered(), 40);
  EXPECT_GE(preview->rendered(), 1);
  EXPECT_LT(preview->rendered(), 40);
}

}  // namespace
}  // namespace platform::sysfilters::testing
