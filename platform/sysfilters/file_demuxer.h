// Reads the packets of a media file with libavformat through an I/O
// context over a MediaFile (pread at its own offset, so several demuxers
// may read one file at once). Only the container formats the system plays
// are probed (AVI, MPEG program and transport streams, MP4/MOV, WAV, MP3,
// DV), and the demuxer may open no other file.
//
// Used on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec_table.h"
#include "ff_handles.h"
#include "media_file.h"

namespace platform::sysfilters {

struct StreamInfo {
  int index = -1;  // the container's stream index
  CodecKind kind = CodecKind::Video;
  int codecId = 0;     // FFmpeg's AVCodecID
  DWORD codecTag = 0;  // the container's FOURCC or format tag, 0 when none
  int width = 0, height = 0;
  std::int64_t frameDuration = 0;  // 100 ns; 0 when unknown
  int sampleRate = 0, channels = 0, blockAlign = 0, bitsPerSample = 0, bitRate = 0;
  std::vector<std::uint8_t> extradata;
};

struct DemuxedPacket {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::int64_t start = 0;  // 100 ns from the file's start; kNoTime when unknown
  std::int64_t stop = 0;   // kNoTime when unknown
  bool key = false;
  static constexpr std::int64_t kNoTime = INT64_MIN;
};

class FileDemuxer {
 public:
  FileDemuxer();
  ~FileDemuxer();
  FileDemuxer(const FileDemuxer&) = delete;
  FileDemuxer& operator=(const FileDemuxer&) = delete;

  // Probes the file; false when it holds no stream we know how to carry.
  bool open(std::shared_ptr<MediaFile> file);
  const std::vector<StreamInfo>& streams() const { return _streams; }

  // The next packet of container stream `index` (other streams skipped);
  // valid until the next call. False at the end of the file or on an error.
  bool read(int index, DemuxedPacket& out);
  // Back to the start of the file.
  bool rewind();

  struct Io;  // the I/O context's state

 private:
  void close();

  std::shared_ptr<MediaFile> _file;
  std::unique_ptr<Io> _io;
  AVFormatContext* _format = nullptr;  // owned
  AVIOContext* _avio = nullptr;        // owned
  PacketPtr _packet;
  std::vector<StreamInfo> _streams;
};

}  // namespace platform::sysfilters
