/*
 * Demuxes a MediaFile through libavformat with custom I/O. readIo and seekIo serve FFmpeg from the
 * file descriptor at an offset kept in Io, never moving the descriptor's own position. open undoes
 * any earlier open, then builds the I/O and format contexts, probes only kFormats and forbids
 * opening other files. It lists each video and audio stream within the table's limits. read
 * returns the next packet of one stream with times in 100 ns from that stream's start.
 */
#include "file_demuxer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::sysfilters {

// Passed to FFmpeg as the opaque pointer of the I/O context; owned by the demuxer and freed in
// close.
struct FileDemuxer::Io {
  int fd = -1;
  std::int64_t offset = 0;
  std::int64_t size = 0;
};

namespace {

constexpr int kIoBufferSize = 64 * 1024;
constexpr char kFormats[] = "avi,mpeg,mpegts,mov,mp4,m4a,3gp,3g2,mj2,wav,mp3,dv";

// Retries on EINTR and turns zero bytes into AVERROR_EOF. A short read is returned as is,
// advancing the offset only by what was read.
int readIo(void* opaque, std::uint8_t* buf, int size) {
  auto* io = static_cast<FileDemuxer::Io*>(opaque);
  for (;;) {
    const ssize_t n = pread(io->fd, buf, static_cast<std::size_t>(size), io->offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    io->offset += n;
    return static_cast<int>(n);
  }
}

// AVSEEK_SIZE answers the known size without moving. The force flag is masked off. A negative
// target is refused; a target past the end is accepted, and the next pread there gives
// AVERROR_EOF.
std::int64_t seekIo(void* opaque, std::int64_t offset, int whence) {
  auto* io = static_cast<FileDemuxer::Io*>(opaque);
  std::int64_t target = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return io->size;
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = io->offset + offset;
      break;
    case SEEK_END:
      target = io->size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (target < 0) return AVERROR(EINVAL);
  io->offset = target;
  return target;
}

// The demuxer may not open anything else (playlists, references, chapters).
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// With a time base of 1/90,000, 90,000 becomes 10,000,000.
std::int64_t to100ns(std::int64_t value, AVRational base) {
  if (value == AV_NOPTS_VALUE) return DemuxedPacket::kNoTime;
  return av_rescale_q(value, base, AVRational{1, 10'000'000});
}

}  // namespace

FileDemuxer::FileDemuxer() : _packet(av_packet_alloc()) {}

FileDemuxer::~FileDemuxer() { close(); }

// The format context goes first because it uses _avio. With custom I/O, avformat_close_input does
// not free pb, so the buffer and context are freed here.
void FileDemuxer::close() {
  if (_format) avformat_close_input(&_format);
  if (_avio) {
    av_freep(&_avio->buffer);
    avio_context_free(&_avio);
  }
  _streams.clear();
  _io.reset();
  _file.reset();
}

bool FileDemuxer::open(std::shared_ptr<MediaFile> file) {
  prepareFfmpeg();
  close();
  if (!file || !_packet) return false;
  _file = std::move(file);
  _io = std::make_unique<Io>();
  _io->fd = _file->fd();
  _io->size = _file->size();
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return false;
  _avio = avio_alloc_context(buffer, kIoBufferSize, 0, _io.get(), &readIo, nullptr, &seekIo);
  if (!_avio) {
    av_free(buffer);
    return false;
  }
  _format = avformat_alloc_context();
  if (!_format) return false;
  _format->pb = _avio;
  _format->flags |= AVFMT_FLAG_CUSTOM_IO;
  _format->io_open = &refuseOpen;
  _format->format_whitelist = av_strdup(kFormats);
  _format->protocol_whitelist = av_strdup("none");
  if (avformat_open_input(&_format, nullptr, nullptr, nullptr) < 0) {
    _format = nullptr;  // freed by the failed open
    return false;
  }
  // A later failure leaves the contexts allocated; close, on the next open or in the destructor,
  // frees them.
  if (avformat_find_stream_info(_format, nullptr) < 0) return false;
  for (unsigned i = 0; i < _format->nb_streams; ++i) {
    const AVStream* s = _format->streams[i];
    const AVCodecParameters* p = s->codecpar;
    StreamInfo info;
    info.index = static_cast<int>(i);
    info.codecId = p->codec_id;
    info.codecTag = p->codec_tag;
    if (p->extradata && p->extradata_size > 0) info.extradata.assign(p->extradata, p->extradata + p->extradata_size);
    info.bitRate = static_cast<int>(p->bit_rate);
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
      // A stream out of range is skipped rather than failing the open, so info.index keeps the
      // container's index, which may not match the position in _streams.
      if (p->width <= 0 || p->height <= 0 || p->width > kMaxPictureSide || p->height > kMaxPictureSide) continue;
      info.kind = CodecKind::Video;
      info.width = p->width;
      info.height = p->height;
      const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
      // 30000/1001 fps gives 10,000,000 × 1001 / 30000 = 333,667 after av_rescale's rounding.
      if (rate.num > 0 && rate.den > 0) info.frameDuration = av_rescale(10'000'000, rate.den, rate.num);
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      if (p->sample_rate <= 0 || p->sample_rate > kMaxSampleRate || p->ch_layout.nb_channels <= 0 ||
          p->ch_layout.nb_channels > kMaxChannels)
        continue;
      info.kind = CodecKind::Audio;
      info.sampleRate = p->sample_rate;
      info.channels = p->ch_layout.nb_channels;
      info.blockAlign = p->block_align;
      info.bitsPerSample = p->bits_per_coded_sample;
    } else {
      continue;
    }
    _streams.push_back(std::move(info));
  }
  return !_streams.empty();
}

bool FileDemuxer::read(int index, DemuxedPacket& out) {
  if (!_format) return false;
  for (;;) {
    av_packet_unref(_packet.get());
    if (av_read_frame(_format, _packet.get()) < 0) return false;
    // Packets of other streams are unreferenced and not kept for a later call.
    if (_packet->stream_index != index) continue;
    const AVStream* s = _format->streams[index];
    // With start_time 3,600 in a 1/90,000 base, a pts of 93,600 becomes 90,000, that is 10,000,000
    // (one second).
    const std::int64_t origin = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    const std::int64_t pts = _packet->pts != AV_NOPTS_VALUE ? _packet->pts : _packet->dts;
    out.data = _packet->data;
    out.size = static_cast<std::size_t>(_packet->size);
    out.start = pts == AV_NOPTS_VALUE ? DemuxedPacket::kNoTime : to100ns(pts - origin, s->time_base);
    // A stop needs both a known pts and a positive duration.
    out.stop = pts == AV_NOPTS_VALUE || _packet->duration <= 0
                   ? DemuxedPacket::kNoTime
                   : to100ns(pts - origin + _packet->duration, s->time_base);
    out.key = (_packet->flags & AV_PKT_FLAG_KEY) != 0;
    return true;
  }
}

bool FileDemuxer::rewind() {
  if (!_format) return false;
  // Stream -1 seeks in AV_TIME_BASE units; AVSEEK_FLAG_BACKWARD picks a position at or before time
  // 0.
  return av_seek_frame(_format, -1, 0, AVSEEK_FLAG_BACKWARD) >= 0;
}

}  // namespace platform::sysfilters
