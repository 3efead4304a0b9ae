#include "ff_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <cstring>
#include <mutex>

namespace platform::sysfilters {

void FfDeleter::operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
void FfDeleter::operator()(AVFrame* p) const { av_frame_free(&p); }
void FfDeleter::operator()(AVPacket* p) const { av_packet_free(&p); }
void FfDeleter::operator()(SwsContext* p) const { sws_freeContext(p); }
void FfDeleter::operator()(SwrContext* p) const { swr_free(&p); }

void prepareFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_max_alloc(kMaxFfmpegAllocation);
  });
}

bool setExtradata(AVCodecContext& context, std::span<const std::uint8_t> data) {
  if (data.empty()) return true;
  if (data.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return false;
  context.extradata = static_cast<std::uint8_t*>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!context.extradata) return false;
  std::memcpy(context.extradata, data.data(), data.size());
  context.extradata_size = static_cast<int>(data.size());
  return true;
}

bool sendPadded(AVCodecContext& context, AVPacket& packet, const std::uint8_t* data, std::size_t size, std::int64_t pts,
                const std::function<bool()>& receive) {
  if (size == 0 || size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return true;
  if (av_new_packet(&packet, static_cast<int>(size)) < 0) return false;
  std::memcpy(packet.data, data, size);
  packet.pts = pts;
  bool ok = true;
  if (avcodec_send_packet(&context, &packet) == AVERROR(EAGAIN)) {
    ok = receive();
    if (ok) avcodec_send_packet(&context, &packet);
  }
  av_packet_unref(&packet);
  return ok;
}

}  // namespace platform::sysfilters
