// varzel-gst-stamp-sender: the anchor of the glass-to-glass benchmark. The
// stamp camera's pictures (stamp_code.h), drawn at their rate straight into
// GStreamer's buffers inside this process, leave as plain RTP multicast:
// appsrc ! rtpvrawpay ! udpsink. No pipe and no copy before the payloader,
// as the stamp camera draws into the sender's own buffers.
//
//   varzel-gst-stamp-sender WIDTHxHEIGHT@RATE GROUP PORT [MAX_BITRATE]
//
// MAX_BITRATE: udpsink's max-bitrate (bit/s; 0, the default, none).
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "stamp_code.h"

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: varzel-gst-stamp-sender WIDTHxHEIGHT@RATE GROUP PORT [MAX_BITRATE]\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int width = 0, height = 0, rate = 0, port = 0;
  long long maxBitrate = 0;
  if (argc < 4 || std::sscanf(argv[1], "%dx%d@%d", &width, &height, &rate) != 3 || width < 64 || height < 16 ||
      width > 4096 || height > 4096 || rate < 1 || rate > 120 || std::sscanf(argv[3], "%d", &port) != 1 ||
      (argc > 4 && std::sscanf(argv[4], "%lld", &maxBitrate) != 1)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  gst_init(&argc, &argv);
  const std::string description =
      "appsrc name=pictures is-live=true format=time caps=video/x-raw,format=BGR,width=" + std::to_string(width) +
      ",height=" + std::to_string(height) + ",framerate=" + std::to_string(rate) +
      "/1 ! rtpvrawpay ! udpsink host=" + argv[2] + " port=" + std::to_string(port) +
      " auto-multicast=true ttl-mc=1 sync=false max-bitrate=" + std::to_string(maxBitrate);
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (pipeline == nullptr || error != nullptr) {
    std::fprintf(stderr, "varzel-gst-stamp-sender: %s\n", error ? error->message : "no pipeline");
    return 1;
  }
  GstElement* pictures = gst_bin_get_by_name(GST_BIN(pipeline), "pictures");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);

  const std::size_t stride = static_cast<std::size_t>(width) * 3;  // raw video's rows, no padding
  const std::size_t size = stride * static_cast<std::size_t>(height);
  const auto period = std::chrono::nanoseconds(1'000'000'000 / rate);
  auto next = std::chrono::steady_clock::now();
  for (std::uint32_t n = 0;; ++n) {
    std::this_thread::sleep_until(next);
    next += period;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) break;
    stamp::drawPictureTopDown(map.data, stride, width, height, n);
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(n) * static_cast<GstClockTime>(period.count());
    GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(period.count());
    if (gst_app_src_push_buffer(GST_APP_SRC(pictures), buffer) != GST_FLOW_OK) break;  // takes the buffer
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pictures);
  gst_object_unref(pipeline);
  return 0;
}
