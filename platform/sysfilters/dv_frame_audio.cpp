/*
 * Extracts the PCM audio of one DV frame held in memory. It wraps the frame in a custom AVIO
 * context whose read callback walks an Input cursor, opens it with the libavformat DV demuxer, and
 * appends the payload of every 16-bit PCM audio packet to the output vector.
 */
#include "dv_frame_audio.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

#include "ff_handles.h"

namespace platform::sysfilters {
namespace {

constexpr int kIoBufferSize = 16 * 1024;
constexpr std::size_t kMaxFrameSize = 576000;  // the largest DV frame (DVCPRO HD 1080/50)

// Serves the frame in chunks. For example, a 20000-byte frame with a 16384-byte buffer gives 16384
// bytes, then 3616 bytes, then AVERROR_EOF.
int readMemory(void* opaque, std::uint8_t* buf, int size) {
  auto* in = static_cast<DvFrameAudio::Input*>(opaque);
  const std::size_t left = in->size - in->position;
  if (left == 0) return AVERROR_EOF;
  const std::size_t n = std::min(left, static_cast<std::size_t>(size));
  std::memcpy(buf, in->data + in->position, n);
  in->position += n;
  return static_cast<int>(n);
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

struct IoCloser {
  void operator()(AVIOContext* io) const {
    // Frees io->buffer rather than the original pointer, because the AVIO context may have
    // replaced its buffer.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

}  // namespace

bool DvFrameAudio::extract(const std::uint8_t* frame, std::size_t size, std::vector<std::uint8_t>& pcm, int& sampleRate,
                           int& channels) {
  pcm.clear();
  // Bounds the input to one DV frame.
  if (!frame || size == 0 || size > kMaxFrameSize) return false;
  // The cursor is a member, so it outlives the AVIO context that reads it.
  _input = Input{frame, size, 0};
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return false;
  std::unique_ptr<AVIOContext, IoCloser> io(
      avio_alloc_context(buffer, kIoBufferSize, 0, &_input, &readMemory, nullptr, nullptr));
  if (!io) {
    // The AVIO context was not made, so the buffer is still this function's to free.
    av_free(buffer);
    return false;
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return false;
  raw->pb = io.get();
  // With custom IO set, closing the format leaves pb alone. format is declared after io, so it is
  // closed first.
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Forces the DV demuxer, so there is no probing.
  if (avformat_open_input(&raw, nullptr, av_find_input_format("dv"), nullptr) < 0) return false;
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
  PacketPtr packet(av_packet_alloc());
  if (!packet) return false;
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    const AVStream* s = format->streams[packet->stream_index];
    // Only 16-bit PCM audio is taken. Rate and channels come from the last such packet.
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && s->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE) {
      pcm.insert(pcm.end(), packet->data, packet->data + packet->size);
      sampleRate = s->codecpar->sample_rate;
      channels = s->codecpar->ch_layout.nb_channels;
    }
    av_packet_unref(packet.get());
  }
  return true;
}

}  // namespace platform::sysfilters
