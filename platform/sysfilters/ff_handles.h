// Owners of FFmpeg objects (internal to this folder's sources; public
// headers only forward-declare the types).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "codec_table.h"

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

// The largest block FFmpeg may allocate at once: a picture of the largest size
// at four bytes a pixel, and a little more. A file's header that claims more
// (a 5 KB file can announce a sample table of 1 GiB) fails the open instead.
inline constexpr std::size_t kMaxFfmpegAllocation = std::size_t{kMaxPictureSide} * kMaxPictureSide * 4 + (1 << 20);

// Once per process: FFmpeg reports errors only (its encoders chat at every
// open and close), through the process's logging helper (log.h) rather than
// on standard error, and allocates no block larger than
// kMaxFfmpegAllocation. Called before a codec, demuxer or scaler opens.
void prepareFfmpeg();

// Makes `frame` a picture of FFmpeg's own allocation (rows and planes
// padded as its vector code reads and writes them, the padding zero) of
// `format` (an AVPixelFormat) and size; one that already is stays. False
// when out of memory (`frame` is then empty).
bool preparePicture(FramePtr& frame, int format, int width, int height);

// Keeps a codec's own lines out of the log while `quiet` (a decoder that
// joined a stream between key frames says nothing of what it cannot decode).
void setQuiet(AVCodecContext& context, bool quiet);

// Gives the codec a copy of `data` as its private data (padded). False when out of memory.
bool setExtradata(AVCodecContext& context, std::span<const std::uint8_t> data);

// Sends `data` as one packet (copied into padded memory; `pts` as given).
// When the codec is full it first drains it through `receive`. False when
// `receive` refused or memory ran out; damaged data is the codec's to drop,
// and `damaged` (when given) tells whether it did.
bool sendPadded(AVCodecContext& context, AVPacket& packet, const std::uint8_t* data, std::size_t size, std::int64_t pts,
                const std::function<bool()>& receive, bool* damaged = nullptr);

}  // namespace platform::sysfilters
