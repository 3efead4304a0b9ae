// Media types and the format blocks they carry, with the identifiers of the
// major types, subtypes and format types. The identifiers that travel on the
// wire or in saved settings keep the platform's published values; FOURCC
// subtypes follow XXXXXXXX-0000-0010-8000-00AA00389B71.
//
// AM_MEDIA_TYPE is our in-memory layout only: whoever puts a media type on
// the wire or into saved settings writes it field by field.
#pragma once

#include <cstdint>
#include <cstring>

#include "guid.h"
#include "types.h"
#include "unknown.h"

// A media type: what flows through a pin connection. The format block is
// allocated with CoTaskMemAlloc and owned by the structure's holder (see
// FreeMediaType / CMediaType in platform/mediabase).
struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;  // unused here; always null
  ULONG cbFormat;
  BYTE* pbFormat;
};

namespace platform::media {

// The FOURCC of four characters, first character in the low byte.
constexpr DWORD makeFourCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// The subtype of a FOURCC or wave format tag: {code-0000-0010-8000-00AA00389B71}.
constexpr GUID fourCCGuid(DWORD code) {
  return GUID{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

// Whether a subtype is of the FOURCC form; its code is then Data1.
constexpr bool isFourCCGuid(const GUID& g) {
  return g.Data2 == 0x0000 && g.Data3 == 0x0010 && g == fourCCGuid(g.Data1);
}

}  // namespace platform::media

// Major types.
inline constexpr GUID MEDIATYPE_Video = platform::media::fourCCGuid(platform::media::makeFourCC('v', 'i', 'd', 's'));
inline constexpr GUID MEDIATYPE_Audio = platform::media::fourCCGuid(platform::media::makeFourCC('a', 'u', 'd', 's'));
inline constexpr GUID MEDIATYPE_Interleaved = platform::media::fourCCGuid(platform::media::makeFourCC('i', 'a', 'v', 's'));
inline constexpr GUID MEDIATYPE_Stream = platform::com::guid("{E436EB83-524F-11CE-9F53-0020AF0BA770}");

// Subtypes.
inline constexpr GUID MEDIASUBTYPE_NULL = GUID_NULL;
inline constexpr GUID MEDIASUBTYPE_None = platform::com::guid("{E436EB8E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB1 = platform::com::guid("{E436EB78-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB4 = platform::com::guid("{E436EB79-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB8 = platform::com::guid("{E436EB7A-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB565 = platform::com::guid("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB555 = platform::com::guid("{E436EB7C-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB24 = platform::com::guid("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = platform::com::guid("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_PCM = platform::media::fourCCGuid(0x0001);
inline constexpr GUID MEDIASUBTYPE_MPEG1AudioPayload = platform::media::fourCCGuid(0x0050);
inline constexpr GUID MEDIASUBTYPE_MP3 = platform::media::fourCCGuid(0x0055);
inline constexpr GUID MEDIASUBTYPE_dvsd = platform::media::fourCCGuid(platform::media::makeFourCC('d', 'v', 's', 'd'));
inline constexpr GUID MEDIASUBTYPE_MP42 = platform::media::fourCCGuid(platform::media::makeFourCC('M', 'P', '4', '2'));
inline constexpr GUID MEDIASUBTYPE_MP43 = platform::media::fourCCGuid(platform::media::makeFourCC('M', 'P', '4', '3'));
inline constexpr GUID MEDIASUBTYPE_m261 = platform::media::fourCCGuid(platform::media::makeFourCC('m', '2', '6', '1'));
inline constexpr GUID MEDIASUBTYPE_m263 = platform::media::fourCCGuid(platform::media::makeFourCC('m', '2', '6', '3'));
inline constexpr GUID MEDIASUBTYPE_MJPG = platform::media::fourCCGuid(platform::media::makeFourCC('M', 'J', 'P', 'G'));
inline constexpr GUID MEDIASUBTYPE_H264 = platform::media::fourCCGuid(platform::media::makeFourCC('H', '2', '6', '4'));

// Format types.
inline constexpr GUID FORMAT_None = platform::com::guid("{0F6417D6-C318-11D0-A43F-00A0C9223196}");
inline constexpr GUID FORMAT_VideoInfo = platform::com::guid("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_WaveFormatEx = platform::com::guid("{05589F81-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_MPEGVideo = platform::com::guid("{05589F82-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_DvInfo = platform::com::guid("{05589F84-C356-11CE-BF01-00AA0055595A}");

// Bitmap compressions (besides FOURCCs).
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;

// Wave format tags.
inline constexpr WORD WAVE_FORMAT_PCM = 0x0001;
inline constexpr WORD WAVE_FORMAT_MPEG = 0x0050;
inline constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;

// The format structures below have the platform's memory layout (the sizes
// are pinned by the static_asserts), so that a format block has the length
// its peers and saved settings expect.

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);

inline constexpr unsigned iPALETTE_COLORS = 256;
inline constexpr unsigned iMASK_COLORS = 3;

struct TRUECOLORINFO {
  DWORD dwBitMasks[iMASK_COLORS];
  RGBQUAD bmiColors[iPALETTE_COLORS];
};

// The video info with room for a colour table or the three colour masks.
struct VIDEOINFO {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
  union {
    RGBQUAD bmiColors[iPALETTE_COLORS];
    DWORD dwBitMasks[iMASK_COLORS];
    TRUECOLORINFO TrueColorInfo;
  };
};
static_assert(sizeof(VIDEOINFO) == 1128);
static_assert(offsetof(VIDEOINFO, bmiHeader) == offsetof(VIDEOINFOHEADER, bmiHeader));

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // bytes of extension after these 18
};
static_assert(sizeof(WAVEFORMATEX) == 18);

// MP3 wave format: the common part and 12 bytes of extension.
struct MPEGLAYER3WAVEFORMAT {
  WAVEFORMATEX wfx;
  WORD wID;
  DWORD fdwFlags;
  WORD nBlockSize;
  WORD nFramesPerBlock;
  WORD nCodecDelay;
};
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

// MPEG-1 audio wave format: the common part and 22 bytes of extension.
struct MPEG1WAVEFORMAT {
  WAVEFORMATEX wfx;
  WORD fwHeadLayer;
  DWORD dwHeadBitrate;
  WORD fwHeadMode;
  WORD fwHeadModeExt;
  WORD wHeadEmphasis;
  WORD fwHeadFlags;
  DWORD dwPTSLow;
  DWORD dwPTSHigh;
};
static_assert(sizeof(MPEG1WAVEFORMAT) == 40);
#pragma pack(pop)

inline constexpr WORD MPEGLAYER3_ID_UNKNOWN = 0;
inline constexpr WORD MPEGLAYER3_ID_MPEG = 1;
inline constexpr WORD ACM_MPEG_LAYER1 = 0x0001;
inline constexpr WORD ACM_MPEG_LAYER2 = 0x0002;
inline constexpr WORD ACM_MPEG_LAYER3 = 0x0004;

// The DV format block: the audio and video auxiliary packs of the stream.
struct DVINFO {
  DWORD dwDVAAuxSrc;
  DWORD dwDVAAuxCtl;
  DWORD dwDVAAuxSrc1;
  DWORD dwDVAAuxCtl1;
  DWORD dwDVVAuxSrc;
  DWORD dwDVVAuxCtl;
  DWORD dwDVReserved[2];
};
static_assert(sizeof(DVINFO) == 32);

namespace platform::media {

// The largest picture side any stream, type or video window of the system
// may have: the splitter offers no larger stream, the type readers, the
// receivers and the renderer take no larger type, a video window grows no larger.
inline constexpr int kMaxPictureSide = 8192;

// Whether a video-info type's picture has a width of 1 to kMaxPictureSide
// and a height of 1 to kMaxPictureSide either way up; a type without a
// video-info block carries no picture size and passes.
inline bool pictureWithinLimit(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_VideoInfo || mt.pbFormat == nullptr || mt.cbFormat < sizeof(VIDEOINFOHEADER))
    return true;
  BITMAPINFOHEADER h;
  std::memcpy(&h, mt.pbFormat + offsetof(VIDEOINFOHEADER, bmiHeader), sizeof h);
  return h.biWidth > 0 && h.biWidth <= kMaxPictureSide && h.biHeight != 0 && h.biHeight <= kMaxPictureSide &&
         h.biHeight >= -kMaxPictureSide;
}

// The bytes a whole uncompressed picture (BI_RGB or BI_BITFIELDS) of a
// video-info type within the limit takes, each row padded to four bytes; 0
// for any other type (compressed, no video-info block, beyond the limit).
inline std::uint64_t uncompressedPictureBytes(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_VideoInfo || mt.pbFormat == nullptr || mt.cbFormat < sizeof(VIDEOINFOHEADER) ||
      !pictureWithinLimit(mt))
    return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, mt.pbFormat + offsetof(VIDEOINFOHEADER, bmiHeader), sizeof h);
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  const std::uint64_t row = (std::uint64_t{static_cast<std::uint32_t>(h.biWidth)} * h.biBitCount + 31) / 32 * 4;
  return row * static_cast<std::uint64_t>(h.biHeight < 0 ? -std::int64_t{h.biHeight} : h.biHeight);
}

}  // namespace platform::media
