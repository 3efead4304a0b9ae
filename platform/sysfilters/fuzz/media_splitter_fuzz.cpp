// The splitter over media files: the input is a whole file. It is demuxed as
// the splitter's input pin probes it, each stream gets the media type its
// output pin would offer (which the decoders' type readers must take again),
// and every stream is read packet by packet by a demuxer of its own, as the
// output pins do, with the splitter's checks of each packet.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_demuxer.h"
#include "media_formats.h"
#include "media_splitter.h"

namespace {

using namespace platform::sysfilters;

constexpr int kPacketsPerStream = 200;

// One in-memory file for every input, named through /proc like any local file.
class InputFile {
 public:
  InputFile() : _fd(::memfd_create("splitter-input", MFD_CLOEXEC)) {}
  std::shared_ptr<MediaFile> hold(const uint8_t* data, size_t size) {
    if (_fd < 0 || ::ftruncate(_fd, 0) != 0) return nullptr;
    for (size_t done = 0; done < size;) {
      const ssize_t n = ::pwrite(_fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return nullptr;
      done += static_cast<size_t>(n);
    }
    return MediaFile::openLocal("/proc/self/fd/" + std::to_string(_fd));
  }

 private:
  int _fd;
};

// The type a pin offers reads back as the same stream: no pin without a taker.
void checkType(const StreamInfo& stream, const CMediaType& type) {
  if (stream.kind == CodecKind::Video) {
    VideoFormat back;
    if (!readVideoType(type, back) || back.width != stream.width || back.height != stream.height) __builtin_trap();
  } else {
    AudioFormat back;
    if (!readAudioType(type, back) || back.channels != stream.channels) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputFile input;
  const std::shared_ptr<MediaFile> file = input.hold(data, size);
  FileDemuxer probe;
  if (!file || !probe.open(file)) return 0;
  for (const StreamInfo& stream : probe.streams()) {
    if (stream.kind == CodecKind::Video &&
        (stream.width <= 0 || stream.height <= 0 || stream.width > kMaxPictureSide || stream.height > kMaxPictureSide))
      __builtin_trap();
    CMediaType type;
    if (!CMediaSplitter::streamType(stream, type)) continue;
    checkType(stream, type);
    FileDemuxer reader;
    if (!reader.open(file)) continue;
    DemuxedPacket packet;
    volatile unsigned sum = 0;
    for (int n = 0; n < kPacketsPerStream && reader.read(stream.index, packet); ++n) {
      if (packet.size > 0 && packet.data == nullptr) __builtin_trap();
      if (packet.size > 0) sum = sum + packet.data[0] + packet.data[packet.size - 1];
    }
    if (reader.rewind()) reader.read(stream.index, packet);
  }
  return 0;
}
