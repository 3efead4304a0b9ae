/*
 * Decodes video with libavcodec. open builds the codec context and the reusable frame and packet.
 * decode sends one packet through sendPadded, then receive pulls every finished picture to the
 * sink. drain flushes at end of stream and reset flushes for a seek. After open or reset the
 * decoder waits: codec logging is quiet, non-key pictures are dropped except for H.264 and H.261,
 * and one notice is logged per wait.
 */
#include "video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

#include "log.h"

namespace platform::sysfilters {
namespace {

// H.264's decoder lets out only pictures of a stream it has recovered (from
// an IDR picture or a recovery point); H.261's marks no picture as key.
bool showsAnyPicture(int codecId) { return codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_H261; }

}  // namespace

bool VideoDecoder::open(int codecId, int width, int height, std::span<const std::uint8_t> extradata) {
  prepareFfmpeg();
  // The old context goes first, so a failed reopen leaves isOpen() false.
  _context.reset();
  const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
  if (!codec) return false;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  _frame.reset(av_frame_alloc());
  _packet.reset(av_packet_alloc());
  if (!context || !_frame || !_packet) return false;
  context->width = width;
  context->height = height;
  context->thread_type = FF_THREAD_SLICE;  // no added delay
  if (!setExtradata(*context, extradata)) return false;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  // The member is set only after every step has succeeded.
  _context = std::move(context);
  _showsAnyPicture = showsAnyPicture(codecId);
  waitForKeyPicture();
  return true;
}

void VideoDecoder::waitForKeyPicture() {
  setQuiet(*_context, true);
  _waiting = true;
  _saidWaiting = false;
}

void VideoDecoder::sayWaiting() {
  if (_saidWaiting) return;
  _saidWaiting = true;
  platform::log::post(platform::log::Notice, "Video decoder %s: joined the stream between key frames, waiting for one",
                      avcodec_get_name(_context->codec_id));
}

bool VideoDecoder::receive(const FrameSink& sink) {
  for (;;) {
    const int rc = avcodec_receive_frame(_context.get(), _frame.get());
    // EAGAIN means the codec needs more input and EOF comes after drain; neither is a failure.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {  // a damaged picture: nothing to show
      if (_waiting) sayWaiting();
      return true;
    }
    // For example, MPEG-2 joined at a P picture: those pictures are dropped until one comes out
    // with key_frame set.
    if (_waiting && !_showsAnyPicture && !_frame->key_frame) {
      // Decoded against references it never had.
      sayWaiting();
      av_frame_unref(_frame.get());
      continue;
    }
    if (_waiting) {
      _waiting = false;
      setQuiet(*_context, false);
    }
    const std::int64_t time = _frame->pts == AV_NOPTS_VALUE ? kNoTime : _frame->pts;
    const bool ok = sink(*_frame, time);
    av_frame_unref(_frame.get());
    if (!ok) return false;
  }
}

bool VideoDecoder::decode(const std::uint8_t* data, std::size_t size, std::int64_t time, const FrameSink& sink) {
  if (!_context) return false;
  const std::int64_t pts = time == kNoTime ? AV_NOPTS_VALUE : time;
  bool damaged = false;
  if (!sendPadded(*_context, *_packet, data, size, pts, [&] { return receive(sink); }, &damaged)) return false;
  if (damaged && _waiting) sayWaiting();
  return receive(sink);
}

bool VideoDecoder::drain(const FrameSink& sink) {
  if (!_context) return false;
  // A null packet puts the codec into draining, so receive gets every held picture and then stops
  // at AVERROR_EOF.
  avcodec_send_packet(_context.get(), nullptr);
  const bool ok = receive(sink);
  // After EOF libavcodec takes no more packets until it is flushed, so reset makes the decoder
  // usable for the next stream.
  reset();
  return ok;
}

void VideoDecoder::reset() {
  if (!_context) return;
  avcodec_flush_buffers(_context.get());
  waitForKeyPicture();
}

}  // namespace platform::sysfilters
