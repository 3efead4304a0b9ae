/*
 * Wraps one libavcodec audio encoder for mono or stereo 16-bit input. encode buffers bytes in
 * _pending and sends whole codec frames through sendFrame, which converts them with libswresample
 * when the codec doesn't take 16-bit samples. receive then hands each packet to the sink with a
 * time. Frame pts counts samples from 0 in a 1/rate time base, and a packet's time is that count
 * turned into 100 ns and added to the first encode call's time. drain sends the rest, takes the
 * codec's delayed packets and closes, so open must be called again before more encoding.
 */
#include "audio_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace platform::sysfilters {

bool AudioEncoder::open(const CodecEntry& entry, int sampleRate, int channels, std::int64_t bitRate) {
  prepareFfmpeg();
  // Cleared first, so a failed open leaves isOpen() false.
  _context.reset();
  _resampler.reset();
  // Only audio entries with an encoder name, one or two channels and a positive rate are accepted.
  if (entry.kind != CodecKind::Audio || !entry.encoderName || channels <= 0 || channels > 2 || sampleRate <= 0)
    return false;
  const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoderName);
  if (!codec) return false;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  _frame.reset(av_frame_alloc());
  _packet.reset(av_packet_alloc());
  if (!context || !_frame || !_packet) return false;
  context->sample_rate = sampleRate;
  av_channel_layout_default(&context->ch_layout, channels);
  // The codec's first listed format, unless the list holds 16-bit, which the loop below picks; a
  // codec that lists no formats gets 16-bit.
  context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  // Prefer 16-bit input where the codec takes it.
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16) context->sample_fmt = AV_SAMPLE_FMT_S16;
  // The default is 64 kbit/s per channel, so 128000 for stereo.
  context->bit_rate = bitRate > 0 ? bitRate : 64000 * channels;
  // With a 1/rate time base, pts counts samples.
  context->time_base = AVRational{1, sampleRate};
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  // A frame_size of 0 means the codec takes any size; 1024 samples per frame are used then.
  _frameSamples = context->frame_size > 0 ? context->frame_size : 1024;
  // Converts interleaved 16-bit input to the codec's format, keeping the same layout and rate.
  if (context->sample_fmt != AV_SAMPLE_FMT_S16) {
    SwrContext* swr = nullptr;
    swr_alloc_set_opts2(&swr, &context->ch_layout, context->sample_fmt, sampleRate, &context->ch_layout,
                        AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
    _resampler.reset(swr);
    if (!swr || swr_init(swr) < 0) return false;
  }
  _frame->format = context->sample_fmt;
  _frame->nb_samples = _frameSamples;
  _frame->sample_rate = sampleRate;
  if (av_channel_layout_copy(&_frame->ch_layout, &context->ch_layout) < 0) return false;
  // One frame buffer of _frameSamples is allocated here and reused by every sendFrame.
  if (av_frame_get_buffer(_frame.get(), 0) < 0) return false;
  _channels = channels;
  _rate = sampleRate;
  _pending.clear();
  _anchored = false;
  _samples = 0;
  // Moved in last, so isOpen() is true only after every step above has succeeded.
  _context = std::move(context);
  return true;
}

// 0 when closed, including after drain.
int AudioEncoder::bitRate() const { return _context ? static_cast<int>(_context->bit_rate) : 0; }

bool AudioEncoder::receive(const PacketSink& sink) {
  for (;;) {
    const int rc = avcodec_receive_packet(_context.get(), _packet.get());
    // Either no packet is ready or the codec is done; any other error fails.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    // A missing or negative pts counts as sample 0.
    const std::int64_t pts = _packet->pts == AV_NOPTS_VALUE ? 0 : std::max<std::int64_t>(_packet->pts, 0);
    // Samples to 100 ns: pts 1024 at 44100 Hz gives anchor + 10,240,000,000 / 44100 = anchor +
    // 232199.
    const std::int64_t time = _anchor + pts * 10'000'000 / _rate;
    const bool ok = sink(_packet->data, static_cast<std::size_t>(_packet->size), time);
    av_packet_unref(_packet.get());
    if (!ok) return false;
  }
}

bool AudioEncoder::sendFrame(const std::uint8_t* pcm, int samples, const PacketSink& sink) {
  // The codec may still reference the buffer of the last frame; this gets a writable one first.
  if (av_frame_make_writable(_frame.get()) < 0) return false;
  // Normally _frameSamples; fewer only for the last frame of a codec that takes any frame size.
  _frame->nb_samples = samples;
  if (_resampler) {
    const std::uint8_t* in[1] = {pcm};
    if (swr_convert(_resampler.get(), _frame->extended_data, samples, in, samples) != samples) return false;
  } else {
    // Without a resampler the codec takes packed 16-bit samples, so the bytes go into the single
    // plane unchanged.
    std::copy(pcm, pcm + static_cast<std::size_t>(samples) * static_cast<std::size_t>(_channels) * 2, _frame->data[0]);
  }
  // pts is the index of this frame's first sample, counted since open.
  _frame->pts = _samples;
  _samples += samples;
  if (avcodec_send_frame(_context.get(), _frame.get()) < 0) return false;
  return receive(sink);
}

bool AudioEncoder::encode(const std::uint8_t* pcm, std::size_t size, std::int64_t time, const PacketSink& sink) {
  if (!_context) return false;
  if (!_anchored) {
    // Only the first call's time is kept; later time values are not used.
    _anchor = time;
    _anchored = true;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(_frameSamples) * static_cast<std::size_t>(_channels) * 2;
  // For example, 1152-sample stereo frames are 4608 bytes: 10000 pending bytes send two frames and
  // keep 784.
  _pending.insert(_pending.end(), pcm, pcm + size);
  std::size_t used = 0;
  while (_pending.size() - used >= frameBytes) {
    if (!sendFrame(_pending.data() + used, _frameSamples, sink)) return false;
    used += frameBytes;
  }
  // Erased once after the loop, since the loop reads _pending by offset.
  _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

bool AudioEncoder::drain(const PacketSink& sink) {
  if (!_context) return false;
  bool ok = true;
  if (!_pending.empty()) {
    const std::size_t frameBytes = static_cast<std::size_t>(_frameSamples) * static_cast<std::size_t>(_channels) * 2;
    // Codecs that take any frame size get the exact remainder; others get it padded with zero
    // samples to a full frame, so 784 stereo bytes are 196 samples padded to 1152.
    const bool variable = (_context->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const int samples = static_cast<int>(_pending.size() / (static_cast<std::size_t>(_channels) * 2));
    if (!variable) _pending.resize(frameBytes, 0);
    ok = sendFrame(_pending.data(), variable ? samples : _frameSamples, sink);
    _pending.clear();
  }
  // A null frame starts draining; receive then collects the delayed packets until the end.
  avcodec_send_frame(_context.get(), nullptr);
  // receive runs even if the last frame failed, and either failure makes the result false.
  ok = receive(sink) && ok;
  // The context is closed, so encode and drain fail until open is called again.
  _context.reset();
  return ok;
}

}  // namespace platform::sysfilters
