/*
 * Writes test clips with libavformat and supplies the picture pattern and the PSNR measure that
 * tests compare decoded pictures against. writeClip creates the muxer and opens one encoder per
 * requested stream through openEncoder. It then writes the header, all video frames (each a
 * patternDib converted by RgbConverter), the whole audio tone through the filters' AudioEncoder,
 * and the trailer. Packets reach the muxer through av_interleaved_write_frame, with their
 * timestamps rescaled to each stream's time base. Any failing step returns false at once, and the
 * RAII holders release what was allocated.
 */
#include "test_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>

#include "audio_encoder.h"
#include "ff_handles.h"
#include "rgb_converter.h"

namespace platform::sysfilters::testing {
namespace {

// Owns the muxer context across writeClip's early returns: it closes the I/O handle only when
// avio_open set one, then frees the context.
struct Output {
  AVFormatContext* format = nullptr;
  ~Output() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

// Moves every packet the encoder has ready into the muxer. EAGAIN (more input needed) and EOF
// (drained after a null frame) both end the loop as success. Any other negative code, or a muxer
// error, is failure.
bool writePackets(AVCodecContext* codec, AVStream* stream, AVFormatContext* format, AVPacket* packet) {
  for (;;) {
    const int rc = avcodec_receive_packet(codec, packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

// Answers an open context, or an empty pointer when the name is unknown, allocation fails or
// avcodec_open2 refuses the settings. The global-header flag must be set before opening, since
// avcodec_open2 reads it.
CodecContextPtr openEncoder(const std::string& name, const std::function<void(AVCodecContext*)>& setup,
                            AVFormatContext* format) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) return {};
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return {};
  setup(context.get());
  if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return {};
  return context;
}

}  // namespace

std::vector<std::uint8_t> patternDib(int width, int height, int n) {
  const int stride = RgbConverter::dibStride(width);
  std::vector<std::uint8_t> dib(RgbConverter::dibSize(width, height));
  // The box's left edge moves 7 pixels a picture and wraps so the box, a quarter of the width
  // wide, stays inside; max(1, …) keeps the modulus above zero. Width 320 gives a range of 240, so
  // picture 40 puts the edge at 280 % 240 = 40.
  const int boxX = (n * 7) % std::max(1, width - width / 4);
  for (int y = 0; y < height; ++y) {
    // DIB rows are bottom-up, so picture row y lands in buffer row height-1-y.
    std::uint8_t* row = dib.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < width; ++x) {
      const bool box = x >= boxX && x < boxX + width / 4 && y >= height / 3 && y < height / 3 + height / 4;
      // Bytes go in B, G, R order. Outside the box, red moves by 4 each picture, so neighbouring
      // pictures differ there.
      row[3 * x + 0] = box ? 40 : static_cast<std::uint8_t>(255 * x / width);         // blue
      row[3 * x + 1] = box ? 220 : static_cast<std::uint8_t>(255 * y / height);       // green
      row[3 * x + 2] = box ? 60 : static_cast<std::uint8_t>((x + y + n * 4) & 0xFF);  // red
    }
  }
  return dib;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // Buffers of different sizes, or empty ones, give 0, which fails any minimum-PSNR check.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    sum += d * d;
  }
  // Equal buffers would divide by zero, so they answer 99 dB instead.
  if (sum == 0) return 99;
  // For example, 4 bytes each off by 1 give a sum of 4, so 10·log10(255²·4/4) ≈ 48.1 dB.
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

bool writeClip(const std::string& path, const ClipSpec& spec) {
  Output out;
  if (avformat_alloc_output_context2(&out.format, nullptr, spec.container.c_str(), path.c_str()) < 0) return false;
  AVFormatContext* format = out.format;
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());

  CodecContextPtr video, audio;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  if (!spec.videoEncoder.empty()) {
    video = openEncoder(
        spec.videoEncoder,
        [&](AVCodecContext* c) {
          c->width = spec.width;
          c->height = spec.height;
          c->time_base = AVRational{1, spec.fps};
          c->framerate = AVRational{spec.fps, 1};
          c->pix_fmt = c->codec->pix_fmts ? c->codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
          // DV fixes its sampling by system: 480-line frames take 4:1:1, and other heights take
          // 4:2:0.
          if (spec.videoEncoder == "dvvideo") c->pix_fmt = spec.height == 480 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
          c->bit_rate = 4'000'000;
          c->gop_size = spec.fps;
        },
        format);
    if (!video) return false;
    // The stream copies the opened encoder's parameters, so the encoder must already be open when
    // this runs.
    videoStream = avformat_new_stream(format, nullptr);
    if (!videoStream || avcodec_parameters_from_context(videoStream->codecpar, video.get()) < 0) return false;
    videoStream->time_base = video->time_base;
  }
  if (!spec.audioEncoder.empty()) {
    audio = openEncoder(
        spec.audioEncoder,
        [&](AVCodecContext* c) {
          c->sample_rate = spec.sampleRate;
          av_channel_layout_default(&c->ch_layout, spec.channels);
          c->sample_fmt = c->codec->sample_fmts ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
          c->bit_rate = 128000;
          c->time_base = AVRational{1, spec.sampleRate};
        },
        format);
    if (!audio) return false;
    audioStream = avformat_new_stream(format, nullptr);
    if (!audioStream || avcodec_parameters_from_context(audioStream->codecpar, audio.get()) < 0) return false;
    audioStream->time_base = audio->time_base;
  }
  // The file is opened only after every stream exists, and the header must precede any packet.
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(format, nullptr) < 0) return false;

  if (video) {
    RgbConverter converter;
    for (int n = 0; n < spec.frames; ++n) {
      // av_frame_unref resets format and size, so they are set again for each picture.
      av_frame_unref(frame.get());
      frame->format = video->pix_fmt;
      frame->width = spec.width;
      frame->height = spec.height;
      const auto dib = patternDib(spec.width, spec.height, n);
      if (!converter.fromDib(dib.data(), dib.size(), spec.width, spec.height, *frame)) return false;
      frame->pts = n;
      if (avcodec_send_frame(video.get(), frame.get()) < 0) return false;
      if (!writePackets(video.get(), videoStream, format, packet.get())) return false;
    }
    // The null frame starts draining, and the following writePackets collects the delayed packets
    // until EOF.
    avcodec_send_frame(video.get(), nullptr);
    if (!writePackets(video.get(), videoStream, format, packet.get())) return false;
  }
  if (audio) {
    // The last table row whose encoderName matches wins; a name the table lacks fails the clip.
    const CodecEntry* entry = nullptr;
    for (const CodecEntry& e : codecTable())
      if (e.encoderName && spec.audioEncoder == e.encoderName) entry = &e;
    if (!entry) return false;
    // The same encoder our filters use writes the tone (16-bit input).
    AudioEncoder encoder;
    if (!encoder.open(*entry, spec.sampleRate, spec.channels, 128000)) return false;
    // For example, 1.0 s at 44100 Hz gives 44100 samples, which is 88200 interleaved values in
    // stereo.
    const int total = static_cast<int>(spec.seconds * spec.sampleRate);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(total) * static_cast<std::size_t>(spec.channels));
    for (int i = 0; i < total; ++i)
      for (int c = 0; c < spec.channels; ++c)
        pcm[static_cast<std::size_t>(i * spec.channels + c)] =
            static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / spec.sampleRate));
    // Times arrive in 1/10,000,000 units and are rescaled to the stream's time base; 10,000,000
    // becomes 44100 at 1/44100.
    auto sink = [&](const std::uint8_t* data, std::size_t size, std::int64_t time) {
      AVPacket* p = packet.get();
      if (av_new_packet(p, static_cast<int>(size)) < 0) return false;
      std::copy(data, data + size, p->data);
      p->pts = p->dts = av_rescale_q(time, AVRational{1, 10'000'000}, audioStream->time_base);
      p->stream_index = audioStream->index;
      p->flags |= AV_PKT_FLAG_KEY;
      return av_interleaved_write_frame(format, p) >= 0;
    };
    // pcm.size() * 2 is the byte count of the 16-bit values; the whole tone goes in at time 0, and
    // drain flushes the rest.
    if (!encoder.encode(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2, 0, sink)) return false;
    if (!encoder.drain(sink)) return false;
  }
  return av_write_trailer(format) >= 0;
}

}  // namespace platform::sysfilters::testing
