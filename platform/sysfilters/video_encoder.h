// A libavcodec video encoder taking RGB24 DIB pictures (scaled to the size
// the codec takes, see encodedFrameSize) and giving packets with the times
// of the pictures they encode.
//
// A viewer may join the stream at any picture and decodes from the next key
// picture on: one comes at least once a second of the pictures' own times
// (a type may declare no rate, or another than the pictures come at), and
// an H.264 key picture carries the parameter sets before it.
//
// Used on one thread at a time (the filter's streaming thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "codec_table.h"
#include "ff_handles.h"
#include "rgb_converter.h"

namespace platform::sysfilters {

class VideoEncoder {
 public:
  using PacketSink = std::function<bool(const std::uint8_t* data, std::size_t size, std::int64_t time, bool key)>;

  // Opens `entry`'s encoder for pictures of `width` x `height` (the DIB
  // size) at one picture per `frameDuration` (100 ns units; 0: 30 per second).
  bool open(const CodecEntry& entry, int width, int height, std::int64_t frameDuration);
  bool isOpen() const { return _context != nullptr; }
  int encodedWidth() const { return _encoded.width; }
  int encodedHeight() const { return _encoded.height; }
  // Codec-private data the decoder needs (may be empty).
  const std::vector<std::uint8_t>& extradata() const { return _extradata; }

  // Encodes one DIB picture; false when the encoder failed or the sink
  // refused. `readable`: the bytes that can be read at `dib` (at least
  // `size`; see RgbConverter::fromDib).
  bool encode(const std::uint8_t* dib, std::size_t size, std::int64_t time, const PacketSink& sink,
              std::size_t readable = 0);
  // Delivers the packets the encoder still holds and closes it.
  bool drain(const PacketSink& sink);

 private:
  bool receive(const PacketSink& sink);

  CodecContextPtr _context;
  FramePtr _frame;
  PacketPtr _packet;
  RgbConverter _converter;
  int _width = 0, _height = 0;  // the DIB's
  FrameSize _encoded{0, 0};
  std::int64_t _count = 0;                      // pictures sent
  std::map<std::int64_t, std::int64_t> _times;  // picture number -> its time
  std::optional<std::int64_t> _keyTime;         // of the last key picture asked for or given
  std::vector<std::uint8_t> _extradata;
};

}  // namespace platform::sysfilters
