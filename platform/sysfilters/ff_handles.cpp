#include "ff_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "log.h"

namespace platform::sysfilters {
namespace {

// Added to the level of a quiet codec's lines: beyond every level logged.
constexpr int kQuietOffset = AV_LOG_TRACE;
// The longest line taken from FFmpeg; a longer one is cut into lines of this length.
constexpr std::size_t kMaxLine = 1024;

// FFmpeg's "fatal" lines end a packet or a file, not the program.
int logLevelOf(int level) {
  if (level <= AV_LOG_PANIC) return platform::log::Fatal;
  if (level <= AV_LOG_ERROR) return platform::log::Error;
  if (level <= AV_LOG_WARNING) return platform::log::Warn;
  if (level <= AV_LOG_INFO) return platform::log::Info;
  return platform::log::Debug;
}

// FFmpeg's lines, "FFmpeg <object>: <message>", to the process's log. A line
// may come in pieces, its end with the last one: each thread gathers its own.
void logFfmpegLine(void* object, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) return;
  thread_local std::string pending;
  char piece[kMaxLine];
  int noPrefix = 0;
  const int length = av_log_format_line2(object, level, format, arguments, piece, sizeof piece, &noPrefix);
  if (length <= 0) return;
  pending.append(piece, std::min(static_cast<std::size_t>(length), sizeof piece - 1));
  if (pending.back() != '\n' && pending.size() < kMaxLine) return;
  while (!pending.empty() && (pending.back() == '\n' || pending.back() == '\r')) pending.pop_back();
  const AVClass* objectClass = object != nullptr ? *static_cast<const AVClass* const*>(object) : nullptr;
  std::string line = "FFmpeg";
  if (objectClass != nullptr && objectClass->item_name != nullptr)
    line.append(" ").append(objectClass->item_name(object));
  line.append(": ").append(pending);
  pending.clear();
  platform::log::write(logLevelOf(level), line);
}

}  // namespace

void FfDeleter::operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
void FfDeleter::operator()(AVFrame* p) const { av_frame_free(&p); }
void FfDeleter::operator()(AVPacket* p) const { av_packet_free(&p); }
void FfDeleter::operator()(SwsContext* p) const { sws_freeContext(p); }
void FfDeleter::operator()(SwrContext* p) const { swr_free(&p); }

void prepareFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(&logFfmpegLine);
    av_max_alloc(kMaxFfmpegAllocation);
  });
}

bool preparePicture(FramePtr& frame, int format, int width, int height) {
  if (frame && frame->format == format && frame->width == width && frame->height == height) return true;
  frame.reset(av_frame_alloc());
  if (!frame) return false;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) {
    frame.reset();
    return false;
  }
  // What pads the rows is read too (and its results dropped): never left undefined.
  for (AVBufferRef* buffer : frame->buf)
    if (buffer != nullptr) std::memset(buffer->data, 0, buffer->size);
  return true;
}

void setQuiet(AVCodecContext& context, bool quiet) { context.log_level_offset = quiet ? kQuietOffset : 0; }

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
                const std::function<bool()>& receive, bool* damaged) {
  if (size == 0 || size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return true;
  if (av_new_packet(&packet, static_cast<int>(size)) < 0) return false;
  std::memcpy(packet.data, data, size);
  packet.pts = pts;
  bool ok = true;
  int sent = avcodec_send_packet(&context, &packet);
  if (sent == AVERROR(EAGAIN)) {
    ok = receive();
    if (ok) sent = avcodec_send_packet(&context, &packet);
  }
  av_packet_unref(&packet);
  if (damaged != nullptr) *damaged = ok && sent < 0 && sent != AVERROR(EAGAIN);
  return ok;
}

}  // namespace platform::sysfilters
