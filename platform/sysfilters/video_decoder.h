// A libavcodec video decoder: packets in, decoded pictures out through a
// callback, in decoding order of the codec's output.
//
// A decoder that joins a stream between key frames has no reference
// pictures: it shows nothing before the first picture it can decode (a key
// picture; for H.264 what FFmpeg itself lets out, for H.261, which marks no
// key pictures, the first), and until then keeps the codec's complaints out
// of the log, saying once that it waits.
//
// Used on one thread at a time (the filter's streaming thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "ff_handles.h"

namespace platform::sysfilters {

class VideoDecoder {
 public:
  // One picture and the time given with the packet it came from
  // (kNoTime when the codec lost it).
  using FrameSink = std::function<bool(const AVFrame& frame, std::int64_t time)>;
  static constexpr std::int64_t kNoTime = INT64_MIN;

  // Opens the decoder of FFmpeg codec `codecId` for pictures of the given
  // size, with the stream's codec-private data. False when there is none.
  bool open(int codecId, int width, int height, std::span<const std::uint8_t> extradata = {});
  bool isOpen() const { return _context != nullptr; }

  // Decodes one packet. A damaged packet is dropped (true: the stream goes
  // on); false when the sink refused a picture or the decoder failed for good.
  bool decode(const std::uint8_t* data, std::size_t size, std::int64_t time, const FrameSink& sink);
  // Delivers the pictures the codec still holds (end of stream) and makes
  // the decoder ready for a new stream.
  bool drain(const FrameSink& sink);
  // Drops what the codec holds (flush, seek): it waits for a key picture again.
  void reset();

 private:
  bool receive(const FrameSink& sink);
  // Until a picture shows: quiet codec, nothing said yet.
  void waitForKeyPicture();
  // Logs, once per wait, that what came could not be decoded.
  void sayWaiting();

  CodecContextPtr _context;
  FramePtr _frame;
  PacketPtr _packet;
  bool _showsAnyPicture = false;  // the codec's first picture is decodable
  bool _waiting = true;           // no picture shown since open or reset
  bool _saidWaiting = false;
};

}  // namespace platform::sysfilters
