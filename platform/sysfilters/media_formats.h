// Media types of the system filters: built from stream parameters, and
// read back (checked: types come from other filters and from the network).
//
// Video: FORMAT_VideoInfo, a VIDEOINFOHEADER followed by the codec's
// private data. Encoded types carry what receivers' presets classify:
// biBitCount 24, the FOURCC, the codec's fixed-size and temporal flags.
// A codec whose frames have another size than the picture they hold
// (pictures scaled into DV's, H.261's and H.263's sizes, or made even)
// carries the picture's own size as the target rectangle {0, 0, width,
// height}; a type without one (older senders, files) shows at its frame size.
// Audio: FORMAT_WaveFormatEx; MP3 and MPEG-1 audio with their extensions,
// other codecs with their private data after the WAVEFORMATEX.
#pragma once

#include <cstdint>
#include <vector>

#include "codec_table.h"
#include "media_type.h"

namespace platform::sysfilters {

struct VideoFormat {
  const CodecEntry* codec = nullptr;  // null for RGB24
  int width = 0, height = 0;          // height positive (bottom-up RGB); a codec's frame size
  // The picture's own size when a codec's frames have another; 0 when not.
  int pictureWidth = 0, pictureHeight = 0;
  std::int64_t frameDuration = 0;     // 100 ns, 0 unknown
  std::vector<std::uint8_t> extradata;
};

struct AudioFormat {
  const CodecEntry* codec = nullptr;
  int sampleRate = 0, channels = 0, bitsPerSample = 0, blockAlign = 0, bitRate = 0;
  std::vector<std::uint8_t> extradata;
};

CMediaType makeRgb24Type(int width, int height, std::int64_t frameDuration);
CMediaType makeVideoType(const VideoFormat& format);
CMediaType makePcmType(int sampleRate, int channels);
CMediaType makeAudioType(const AudioFormat& format);

// The size the pictures of `format` are shown at: their own, else the frame's.
FrameSize shownSize(const VideoFormat& format);

// Reads a video type: an RGB24 or a table codec's type with a sane size.
bool readVideoType(const AM_MEDIA_TYPE& mt, VideoFormat& out);
// Reads an audio type: a table codec's format tag (subtype may be GUID_NULL).
bool readAudioType(const AM_MEDIA_TYPE& mt, AudioFormat& out);
// 16-bit PCM: rate and channels.
bool readPcmType(const AM_MEDIA_TYPE& mt, int& sampleRate, int& channels);

}  // namespace platform::sysfilters
