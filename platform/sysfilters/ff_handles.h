// Owners of FFmpeg objects (internal to this folder's sources; public
// headers only forward-declare the types).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
struct AVFormatContext;
struct AVIOContext;

namespace platform::sysfilters {

struct FfDeleter {
  void operator()(AVCodecContext* p) const;
  void operator()(AVFrame* p) const;
  void operator()(AVPacket* p) const;
  void operator()(SwsContext* p) const;
  void operator()(SwrContext* p) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, FfDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FfDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, FfDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, FfDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, FfDeleter>;

// Lets FFmpeg report errors only (its encoders chat on standard error at
// every open and close). Called before a codec or demuxer opens.
void quietFfmpegLog();

// Gives the codec a copy of `data` as its private data (padded). False when out of memory.
bool setExtradata(AVCodecContext& context, std::span<const std::uint8_t> data);

// Sends `data` as one packet (copied into padded memory; `pts` as given).
// When the codec is full it first drains it through `receive`. False when
// `receive` refused or memory ran out; damaged data is the codec's to drop.
bool sendPadded(AVCodecContext& context, AVPacket& packet, const std::uint8_t* data, std::size_t size, std::int64_t pts,
                const std::function<bool()>& receive);

}  // namespace platform::sysfilters
