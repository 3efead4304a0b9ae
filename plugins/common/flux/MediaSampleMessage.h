// MediaSampleMessage: the wire form of one media sample sent by Outflux and
// received by Influx, one transport message per sample (stream id 0x29099137).
//
// Body, little-endian, nothing padded (135 + u + f + n bytes):
//   sequence u32 | user-data length u32 (0..64) | user data u
//   | media type 72 bytes (AM_MEDIA_TYPE as it lay in 32-bit memory; pointer
//     members written as 0) | format length u32 | format block f
//   | sender clock i64 | has start u8 | has stop u8 | start i64 | stop i64
//   | has media start u8 | has media stop u8 | media start i64 | media stop i64
//   | sync point u8 | discontinuity u8 | preroll u8 | data length u32 | data n
#pragma once

#include <cstdint>

#include "filter_interfaces.h"
#include "media_types.h"

class zeOutputByteStream;

class MediaSampleMessage {
 public:
  static constexpr uint32_t kStreamId = 0x29099137;
  static constexpr uint32_t kMaxUserData = 64;
  // Longest format block accepted from the network or saved settings.
  static constexpr uint32_t kMaxFormatLength = 32768;
  static constexpr uint32_t kMediaTypeSize = 72;
  static constexpr uint32_t kFixedSize = 135;

  // One message. The pointers lie in buffers the caller owns (for a parsed
  // message: inside the message itself).
  struct Fields {
    uint32_t sequence = 0;
    const uint8_t* userData = nullptr;
    uint32_t userDataLength = 0;
    // Only the six plain members are used; pUnk, cbFormat and pbFormat are not.
    AM_MEDIA_TYPE mediaType{};
    const uint8_t* format = nullptr;
    uint32_t formatLength = 0;
    int64_t senderClock = 0;
    bool hasStart = false;
    bool hasStop = false;
    int64_t start = 0;
    int64_t stop = 0;
    bool hasMediaStart = false;
    bool hasMediaStop = false;
    int64_t mediaStart = 0;
    int64_t mediaStop = 0;
    bool syncPoint = false;
    bool discontinuity = false;
    bool preroll = false;
    const uint8_t* data = nullptr;
    uint32_t dataLength = 0;
  };

  // Appends the body of `f` to `out` (the caller empties it first). Times whose
  // flag is 0 are written as 0.
  static void write(zeOutputByteStream& out, const Fields& f);

  // Parses a whole body. False, with *f unusable, when any length passes the
  // end of the message, the user data is longer than 64 bytes or the format
  // block longer than kMaxFormatLength; bytes after the data are ignored.
  static bool parse(const uint8_t* message, uint32_t length, Fields* f);

  // Times, flags and data of `sample`. A time that the sample cannot give
  // (any failure of GetTime or GetMediaTime) is marked absent.
  static void fromSample(IMediaSample* sample, Fields* f);

  // The 72-byte media type (pointer members as zeros; cbFormat as `formatLength`).
  static void encodeMediaType(const AM_MEDIA_TYPE& mt, uint32_t formatLength, uint8_t out[kMediaTypeSize]);
  // The six plain members from 72 bytes; pUnk, cbFormat and pbFormat cleared.
  static void decodeMediaType(const uint8_t in[kMediaTypeSize], AM_MEDIA_TYPE* mt);
};
