// A receiver of a pointer stream takes no message longer than a pointer
// sample's: a peer's header announcing 12 MiB on its port, followed by the
// packet at its far end, costs it nothing, however the receiver was told its
// kind. A receiver of pictures still takes what its media needs. Each case
// sends the forged message, then a real pointer sample on the same socket:
// once that arrived, the forged datagrams before it were dealt with.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "forged_message.h"
#include "influx_receiver.h"
#include "junk_flood.h"
#include "largest_allocation.h"
#include "memory_stream.h"
#include "netns_test.h"
#include "row_name.h"
#include "test_group.h"
#include "test_receiver.h"
#include "zemessagesender.h"

namespace {

// Below the size from which buffers are pages of their own, so that a
// receiver's growth shows as an allocation.
constexpr uint32_t kForgedLength = 12u << 20;
constexpr std::size_t kSmall = 1u << 20;
constexpr uint16_t kPort = 8103;

MediaTypePreset kindPreset(int kind) {
  MediaTypePreset p;
  p.setType(kind);
  return p;
}

// A receiver's saved settings with the kind set.
std::vector<uint8_t> savedWithKind(int kind) {
  TestReceiver source;
  source.setMediaType(kind);
  platform::com::ComPtr<platform::com::MemoryStream> out;
  out.attach(platform::com::MemoryStream::create({}));
  EXPECT_EQ(source.saveBody(out.get()), S_OK);
  return out->bytes();
}

struct Row {
  const char* what;
  void (*configure)(TestReceiver&);
  bool refused;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }

class PointerMessageCap : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override { SKIP_OUTSIDE_NETNS(); }
};

TEST_P(PointerMessageCap, OversizedMessageCostsNothing) {
  const Row& row = GetParam();
  const koString group = testGroup();
  TestReceiver rx;
  rx.setEnableConnectReceiveMediaType(false);
  row.configure(rx);
  rx.setAddress(group.c_str());
  rx.setPort(kPort);

  zeMessageSender pointers(MediaSampleMessage::kStreamId);
  pointers.setAddress(zeString(group.c_str()));
  pointers.setPort(kPort);
  ASSERT_TRUE(pointers.open());
  const std::vector<uint8_t> sample =
      sampleMessage(kindPreset(MediaTypePreset::typePointer).getMediaType(), 1, std::vector<uint8_t>(80, 3));
  ASSERT_LE(sample.size(), InfluxReceiver::kMaxPointerMessageLength);

  largest_allocation::reset();
  ASSERT_TRUE(sendMessageEnds(group, kPort, MediaSampleMessage::kStreamId, kForgedLength));
  EXPECT_TRUE(eventually([&] {
    pointers.send(reinterpret_cast<const char*>(sample.data()), static_cast<uint32_t>(sample.size()));
    unsigned frames = 0;
    rx.getNumReceivedFrames(&frames);
    return frames > 0;
  })) << row.what << ": the pointer sample does not arrive";
  if (row.refused) {
    EXPECT_LT(largest_allocation::bytes(), kSmall) << row.what;
    EXPECT_LE(rx.getMaximumMessageLength(), InfluxReceiver::kMaxPointerMessageLength) << row.what;
  } else {
    EXPECT_GE(largest_allocation::bytes(), kForgedLength) << row.what << ": the harness sees the growth";
  }
  rx.shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PointerMessageCap,
    testing::Values(
        Row{"pointer kind set as the engines set it",
            [](TestReceiver& rx) { rx.setMediaType(MediaTypePreset::typePointer); }, true},
        Row{"pointer kind from saved settings",
            [](TestReceiver& rx) {
              platform::com::ComPtr<platform::com::MemoryStream> in;
              in.attach(platform::com::MemoryStream::create(savedWithKind(MediaTypePreset::typePointer)));
              ASSERT_EQ(rx.loadBody(in.get()), S_OK);
            },
            true},
        Row{"pointer kind, then video again",
            [](TestReceiver& rx) {
              rx.setMediaType(MediaTypePreset::typePointer);
              rx.setMediaType(MediaTypePreset::typeVideo);
            },
            false},
        Row{"video kind", [](TestReceiver& rx) { rx.setMediaType(MediaTypePreset::typeVideo); }, false}),
    rowName<Row>);

// A pointer receiver whose saved settings carry a picture type (a desk's
// settings written before the kind was narrowed) still loads; the kind it
// loads decides what it takes.
TEST(PointerMessageCapSettings, SavedVideoTypeLoadsIntoAPointerReceiver) {
  TestReceiver video;
  MediaTypePreset picture;
  picture.setVideoFormat(MediaTypePreset::videoRGB24);
  picture.setVideoResolution(MediaTypePreset::resQCIF);
  const std::vector<uint8_t> message = sampleMessage(picture.getMediaType(), 1, std::vector<uint8_t>(176 * 144 * 3, 1));
  for (int i = 0; i < 6; ++i) video.onMessage(message.data(), static_cast<uint32_t>(message.size()));
  ASSERT_EQ(video.offeredType(nullptr), S_OK) << "the picture type settled";
  platform::com::ComPtr<platform::com::MemoryStream> out;
  out.attach(platform::com::MemoryStream::create({}));
  ASSERT_EQ(video.saveBody(out.get()), S_OK);

  TestReceiver rx;
  rx.setMediaType(MediaTypePreset::typePointer);
  platform::com::ComPtr<platform::com::MemoryStream> in;
  in.attach(platform::com::MemoryStream::create(out->bytes()));
  EXPECT_EQ(rx.loadBody(in.get()), S_OK);
  EXPECT_EQ(rx.getMaximumMessageLength(), zeReassembler::kDefaultMaximumLength);
}

}  // namespace
