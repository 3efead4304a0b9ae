/*
 * Wraps one libavcodec audio decoder and a lazily built libswresample context that turns each
 * decoded frame into interleaved 16-bit samples at the frame's own rate. open must succeed first.
 * decode sends one packet and hands each finished frame to the sink through receive; drain flushes
 * out what the codec holds at the end, and reset drops it. A false from the sink stops the receive
 * loop and comes back as false from decode or drain.
 */
#include "audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>

namespace platform::sysfilters {

bool AudioDecoder::open(int codecId, int sampleRate, int channels, std::span<const std::uint8_t> extradata,
                        int blockAlign, int bitsPerSample) {
  prepareFfmpeg();
  // The old context and resampler go first, so a failed open leaves isOpen() false and the
  // resampler is rebuilt for the new stream.
  _context.reset();
  _resampler.reset();
  const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
  // Channel counts outside 1 to 8 and non-positive rates are refused.
  if (!codec || channels <= 0 || channels > 8 || sampleRate <= 0) return false;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  _frame.reset(av_frame_alloc());
  _packet.reset(av_packet_alloc());
  if (!context || !_frame || !_packet) return false;
  context->sample_rate = sampleRate;
  av_channel_layout_default(&context->ch_layout, channels);
  context->block_align = blockAlign;
  context->bits_per_coded_sample = bitsPerSample;
  if (!setExtradata(*context, extradata)) return false;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  // Set only once the codec has opened; receive drops frames whose channel count differs from it.
  _channels = channels;
  _context = std::move(context);
  return true;
}

bool AudioDecoder::receive(const PcmSink& sink) {
  for (;;) {
    const int rc = avcodec_receive_frame(_context.get(), _frame.get());
    // Any negative code ends the loop with success, so a damaged frame is skipped rather than
    // failing the packet.
    if (rc < 0) return true;  // EAGAIN, end, or a damaged frame
    const std::int64_t time = _frame->pts == AV_NOPTS_VALUE ? kNoTime : _frame->pts;
    bool ok = true;
    if (_frame->ch_layout.nb_channels == _channels && _frame->nb_samples > 0) {
      // Built from the first usable frame's format, layout and rate. The output keeps that rate
      // and uses a default layout for _channels, so only the sample format and channel arrangement
      // change.
      if (!_resampler) {
        SwrContext* swr = nullptr;
        AVChannelLayout out;
        av_channel_layout_default(&out, _channels);
        swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, _frame->sample_rate, &_frame->ch_layout,
                            static_cast<AVSampleFormat>(_frame->format), _frame->sample_rate, 0, nullptr);
        _resampler.reset(swr);
        if (!swr || swr_init(swr) < 0) {
          _resampler.reset();
          av_frame_unref(_frame.get());
          return false;
        }
      }
      // Upper bound of output samples for this input plus any the resampler holds back; bytes are
      // samples × channels × 2, so 1152 stereo samples need 4608.
      const int maxOut = swr_get_out_samples(_resampler.get(), _frame->nb_samples);
      _pcm.resize(static_cast<std::size_t>(maxOut) * static_cast<std::size_t>(_channels) * 2);
      std::uint8_t* out[1] = {_pcm.data()};
      const int n = swr_convert(_resampler.get(), out, maxOut, const_cast<const std::uint8_t**>(_frame->extended_data),
                                _frame->nb_samples);
      // n counts samples per channel written; all of them carry the frame's time.
      if (n > 0) ok = sink(_pcm.data(), static_cast<std::size_t>(n) * static_cast<std::size_t>(_channels) * 2, time);
    }
    // Unreferenced before any return, so _frame can be reused on the next call.
    av_frame_unref(_frame.get());
    if (!ok) return false;
  }
}

bool AudioDecoder::decode(const std::uint8_t* data, std::size_t size, std::int64_t time, const PcmSink& sink) {
  if (!_context) return false;
  // kNoTime is mapped to libavcodec's AV_NOPTS_VALUE here and back in receive.
  const std::int64_t pts = time == kNoTime ? AV_NOPTS_VALUE : time;
  // sendPadded gets receive as a callback; after sending, receive collects the frames this packet
  // yields.
  if (!sendPadded(*_context, *_packet, data, size, pts, [&] { return receive(sink); })) return false;
  return receive(sink);
}

bool AudioDecoder::drain(const PcmSink& sink) {
  if (!_context) return false;
  // A null packet puts the codec in draining mode; receive then takes frames until it reports the
  // end.
  avcodec_send_packet(_context.get(), nullptr);
  const bool ok = receive(sink);
  // Flushing takes the codec out of draining mode, so it accepts packets again.
  avcodec_flush_buffers(_context.get());
  return ok;
}

void AudioDecoder::reset() {
  // Does nothing before open.
  if (_context) avcodec_flush_buffers(_context.get());
}

}  // namespace platform::sysfilters
