// The codecs the system filters know, as one constant table: media subtype
// (a FOURCC or wave format tag) <-> FFmpeg codec id <-> encoder friendly
// name and class id. Registration, the splitter, the codec filters and the
// tests all read it.
#pragma once

#include <optional>
#include <span>

#include "media_types.h"

namespace platform::sysfilters {

enum class CodecKind { Video, Audio };

struct CodecEntry {
  CodecKind kind;
  GUID subtype;              // FOURCC subtype (video) or wave format tag subtype (audio)
  DWORD compression;         // biCompression (video) or wFormatTag (audio)
  int codecId;               // FFmpeg's AVCodecID
  const char* encoderName;   // FFmpeg encoder; null: decode only
  const char* friendlyName;  // encoder's friendly name (a key of the encoder priority files); null: none
  CLSID encoderClsid;        // GUID_NULL when there is no encoder filter
  bool fixedSizeSamples;     // what encoded samples carry
  bool temporalCompression;
};

std::span<const CodecEntry> codecTable();

// The largest picture side (the system's one), audio sampling rate and
// channel count a stream or type may have: the splitter offers no stream
// beyond them, the type readers accept no type beyond them.
using platform::media::kMaxPictureSide;
inline constexpr int kMaxSampleRate = 384000;
inline constexpr int kMaxChannels = 8;

// The entry of a video subtype or FOURCC / an audio format tag / a codec id.
const CodecEntry* findVideoCodec(const GUID& subtype);
const CodecEntry* findVideoCodecByFourCC(DWORD fourcc);
const CodecEntry* findAudioCodec(WORD formatTag);
const CodecEntry* findCodecById(int codecId);

// Whether this FFmpeg build has the entry's encoder / a decoder for it.
bool hasEncoder(const CodecEntry& entry);
bool hasDecoder(const CodecEntry& entry);

// The frame size the entry's encoder takes for a picture of `width` x
// `height` (DV, H.261 and H.263 know only a few sizes; others keep it).
struct FrameSize {
  int width;
  int height;
};
FrameSize encodedFrameSize(const CodecEntry& entry, int width, int height);

}  // namespace platform::sysfilters
