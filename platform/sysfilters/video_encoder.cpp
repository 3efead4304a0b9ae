/*
 * Wraps one libavcodec encoder session: open finds the codec by name, sets size, rate and bit
 * rate, and allocates one frame and one packet that every picture reuses. encode converts a DIB
 * into that frame, numbers it, records its time under that number and forces a key picture when
 * one is due. receive passes each ready packet to the sink with the time found through its pts.
 * drain flushes and closes, so open must come before encode again.
 */
#include "video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>

namespace platform::sysfilters {
namespace {

// The longest run of pictures without a key picture, in 100 ns units.
constexpr std::int64_t kKeyInterval = 10'000'000;
// The least bit rate asked for: x264 takes it in whole kbit/s and does not
// open with none, which tiny pictures would ask for.
constexpr std::int64_t kMinBitRate = 64'000;

}  // namespace

bool VideoEncoder::open(const CodecEntry& entry, int width, int height, std::int64_t frameDuration) {
  prepareFfmpeg();
  // Clearing the context first means any failure below leaves the encoder closed rather than
  // holding the last session.
  _context.reset();
  if (entry.kind != CodecKind::Video || !entry.encoderName || width <= 0 || height <= 0) return false;
  const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoderName);
  if (!codec) return false;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  _frame.reset(av_frame_alloc());
  _packet.reset(av_packet_alloc());
  if (!context || !_frame || !_packet) return false;

  _encoded = encodedFrameSize(entry, width, height);
  // Rounds 10,000,000 / frameDuration to the nearest whole rate: 333,667 gives 10,166,833 /
  // 333,667 = 30; 0 gives 30, and the result is kept within 1 to 120.
  int fps = frameDuration > 0 ? static_cast<int>((10'000'000 + frameDuration / 2) / frameDuration) : 30;
  if (fps < 1) fps = 1;
  if (fps > 120) fps = 120;
  context->width = _encoded.width;
  context->height = _encoded.height;
  context->time_base = AVRational{1, fps};
  context->framerate = AVRational{fps, 1};
  // One group of pictures per second of the codec's own rate; encode also forces keys by the
  // pictures' times.
  context->gop_size = fps;
  context->max_b_frames = 0;
  context->thread_type = FF_THREAD_SLICE;
  // A quarter bit per pixel per second: 640 x 480 at 30 gives 2,304,000; 16 x 16 at 1 would give
  // 64, so the floor applies.
  context->bit_rate = std::max(kMinBitRate, static_cast<std::int64_t>(_encoded.width) * _encoded.height * fps / 4);
  context->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
  switch (entry.codecId) {
    case AV_CODEC_ID_DVVIDEO:
      // 480-line DV pictures get 4:1:1 sampling, every other height 4:2:0.
      context->pix_fmt = _encoded.height == 480 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
      break;
    case AV_CODEC_ID_MJPEG:
      context->pix_fmt = AV_PIX_FMT_YUVJ420P;
      // A fixed quantiser of 3 (in lambda units) replaces rate control for MJPEG.
      context->flags |= AV_CODEC_FLAG_QSCALE;
      context->global_quality = FF_QP2LAMBDA * 3;
      break;
    case AV_CODEC_ID_H264:
      av_opt_set(context->priv_data, "preset", "veryfast", 0);
      av_opt_set(context->priv_data, "tune", "zerolatency", 0);
      // A key picture asked for is an IDR picture; without a global header
      // x264 repeats SPS and PPS before each one.
      av_opt_set(context->priv_data, "forced-idr", "1", 0);
      context->pix_fmt = AV_PIX_FMT_YUV420P;
      break;
    default:
      break;
  }
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  // A null extradata pointer gives an empty vector rather than a read.
  _extradata.assign(context->extradata, context->extradata + (context->extradata ? context->extradata_size : 0));
  _frame->format = context->pix_fmt;
  _frame->width = _encoded.width;
  _frame->height = _encoded.height;
  // Allocates the planes of the chosen pixel format once; fromDib refills them for each picture.
  if (av_frame_get_buffer(_frame.get(), 0) < 0) return false;
  _width = width;
  _height = height;
  // Restarting the numbering and forgetting the last key time makes the first picture of the
  // session a key picture.
  _count = 0;
  _times.clear();
  _keyTime.reset();
  _context = std::move(context);
  return true;
}

bool VideoEncoder::receive(const PacketSink& sink) {
  for (;;) {
    const int rc = avcodec_receive_packet(_context.get(), _packet.get());
    // EAGAIN (the codec wants more input) and EOF (drain finished) both mean every ready packet
    // was delivered.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    const bool key = (_packet->flags & AV_PKT_FLAG_KEY) != 0;
    std::int64_t time = 0;
    // Erasing up to and including the match also drops older numbers that never produced a packet;
    // a packet whose number is not found keeps time 0.
    if (auto it = _times.find(_packet->pts); it != _times.end()) {
      time = it->second;
      _times.erase(_times.begin(), std::next(it));
      if (key) _keyTime = time;  // the codec's own key pictures count too
    }
    const bool ok = sink(_packet->data, static_cast<std::size_t>(_packet->size), time, key);
    av_packet_unref(_packet.get());
    if (!ok) return false;
  }
}

bool VideoEncoder::encode(const std::uint8_t* dib, std::size_t size, std::int64_t time, const PacketSink& sink,
                          std::size_t readable) {
  if (!_context) return false;
  if (!_converter.fromDib(dib, size, _width, _height, *_frame, readable)) return false;
  // The pts is the picture count in the 1/fps time base, so the codec sees evenly spaced pictures
  // whatever the real times are.
  _frame->pts = _count++;
  _times[_frame->pts] = time;
  // Times that go back start a new stream.
  const bool keyDue = !_keyTime || time < *_keyTime || time - *_keyTime >= kKeyInterval;
  _frame->pict_type = keyDue ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (keyDue) _keyTime = time;
  if (avcodec_send_frame(_context.get(), _frame.get()) < 0) return false;
  return receive(sink);
}

bool VideoEncoder::drain(const PacketSink& sink) {
  if (!_context) return false;
  // Sending null puts the codec into draining, after which receive runs until EOF.
  avcodec_send_frame(_context.get(), nullptr);
  const bool ok = receive(sink);
  // Closed even when the sink refused, so isOpen is false and encode fails until the next open.
  _context.reset();
  return ok;
}

}  // namespace platform::sysfilters
