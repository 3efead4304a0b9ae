/*
 * Turns seven small integer codes into a concrete media type, and reads a type back into codes.
 * Each setter stores one code and calls rebuild, which picks a builder by kind; the video and
 * audio builders fill a format block from the lookup tables, and the result is kept in _mt. assign
 * runs the other way: it copies a type as given, and classify derives the kind and codes from its
 * major type, sample flags and the first bytes of its format block. The tables here share indexes
 * with the enums in the header, so their order is part of the contract.
 */
#include "MediaTypePreset.h"

#include <cstddef>
#include <cstring>

namespace {

struct VideoFormatRow {
  const char* text;
  WORD bitCount;
  DWORD compression;
  bool fixedSize;
  bool temporal;
};

// Row order must match VideoFormatEnum, which indexes it directly. classify takes the first row
// whose bit count and compression match.
constexpr VideoFormatRow kVideoFormats[] = {
    {"RGB555(16bit)", 16, BI_BITFIELDS, true, false},
    {"RGB24", 24, BI_RGB, true, false},
    {"MPEG4 v2", 24, platform::media::makeFourCC('M', 'P', '4', '2'), false, true},
    {"MPEG4 v3", 24, platform::media::makeFourCC('M', 'P', '4', '3'), false, true},
    {"dvsd", 24, platform::media::makeFourCC('d', 'v', 's', 'd'), true, false},
    {"H.261", 24, platform::media::makeFourCC('m', '2', '6', '1'), false, true},
    {"H.263", 24, platform::media::makeFourCC('m', '2', '6', '3'), false, true},
    {"MJPEG", 24, platform::media::makeFourCC('M', 'J', 'P', 'G'), true, false},
};

struct ResolutionRow {
  const char* text;
  LONG width;
  LONG height;
};

// Order matches VideoResolutionEnum. The two SDTV rows share 852x480, so classify always reports
// resSD480p for that size.
constexpr ResolutionRow kResolutions[] = {
    {"SQCIF(128x96)", 128, 96}, {"QCIF(176x144)", 176, 144}, {"CIF(352x288)", 352, 288},
    {"160x120", 160, 120},      {"180x120", 180, 120},       {"320x240", 320, 240},
    {"360x240", 360, 240},      {"640x480", 640, 480},       {"720x480", 720, 480},
    {"800x600", 800, 600},      {"1024x768", 1024, 768},     {"1280x1024", 1280, 1024},
    {"1600x1200", 1600, 1200},  {"HDTV 720p", 1280, 720},    {"HDTV 1080i", 1920, 1080},
    {"SDTV 480p", 852, 480},    {"SDTV 480i", 852, 480},
};

// Each text table and its value table share indexes with the matching enum. For example, frequency
// code 4 is "44.1KHz" and 44100, and stereo code 0 means two channels.
constexpr const char* kAudioFormats[] = {"MP3", "PCM", "MPEG1"};
constexpr WORD kAudioTags[] = {WAVE_FORMAT_MPEGLAYER3, WAVE_FORMAT_PCM, WAVE_FORMAT_MPEG};
constexpr const char* kFrequencyTexts[] = {"8KHz", "11KHz", "16KHz", "22KHz", "44.1KHz", "48KHz"};
constexpr DWORD kFrequencies[] = {8000, 11025, 16000, 22050, 44100, 48000};
constexpr const char* kStereoTexts[] = {"Stereo", "Monaural"};
constexpr WORD kChannels[] = {2, 1};
constexpr const char* kBitCountTexts[] = {"0bit", "8bit", "16bit"};
constexpr WORD kBitCounts[] = {0, 8, 16};

constexpr ULONG kAudioSampleSize = 100000;
// Every audio type built here carries a block of this size; bytes the chosen struct does not fill
// stay zero.
constexpr ULONG kAudioFormatSize = 40;
// The bitmap header's compression field ends here; the bit count, width and
// height lie before it.
constexpr size_t kVideoClassifyLength = offsetof(VIDEOINFOHEADER, bmiHeader) + offsetof(BITMAPINFOHEADER, biSizeImage);
// The wave format's bits-per-sample field ends here.
constexpr size_t kAudioClassifyLength = offsetof(WAVEFORMATEX, cbSize);

template <class T, size_t N>
const char* textOf(const T (&table)[N], int code) {
  return code >= 0 && static_cast<size_t>(code) < N ? table[code] : "";
}

// Linear search that returns the first index holding `value`, or `unknown` when none does; for
// example, 32000 Hz gives freqUnknown.
template <class T, size_t N>
int codeOf(const T (&table)[N], T value, int unknown) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return unknown;
}

// The subtype a bitmap header stands for.
GUID subtypeOf(const BITMAPINFOHEADER& h) {
  if (h.biCompression > BI_BITFIELDS) return platform::media::fourCCGuid(h.biCompression);
  if (h.biCompression == BI_RGB) {
    switch (h.biBitCount) {
      case 8: return MEDIASUBTYPE_RGB8;
      case 16: return MEDIASUBTYPE_RGB555;
      case 24: return MEDIASUBTYPE_RGB24;
      case 32: return MEDIASUBTYPE_RGB32;
      default: return GUID_NULL;
    }
  }
  return GUID_NULL;  // bit fields without masks, run-length encodings
}

}  // namespace

static_assert(kVideoClassifyLength == 68);
static_assert(kAudioClassifyLength == 16);

MediaTypePreset::MediaTypePreset() { rebuild(); }

// Each setter rebuilds at once. A code out of range is stored as is, and the type is then built
// with the matching fields left zero.
void MediaTypePreset::setType(int v) { _type = v; rebuild(); }
void MediaTypePreset::setVideoFormat(int v) { _videoFormat = v; rebuild(); }
void MediaTypePreset::setVideoResolution(int v) { _videoResolution = v; rebuild(); }
void MediaTypePreset::setAudioFormat(int v) { _audioFormat = v; rebuild(); }
void MediaTypePreset::setAudioFrequency(int v) { _audioFrequency = v; rebuild(); }
void MediaTypePreset::setAudioStereo(int v) { _audioStereo = v; rebuild(); }
void MediaTypePreset::setAudioBitCount(int v) { _audioBitCount = v; rebuild(); }

const char* MediaTypePreset::videoFormatText(int code) {
  return code >= 0 && code < videoUnknown ? kVideoFormats[code].text : "";
}
const char* MediaTypePreset::videoResolutionText(int code) {
  return code >= 0 && code < resUnknown ? kResolutions[code].text : "";
}
const char* MediaTypePreset::audioFormatText(int code) { return textOf(kAudioFormats, code); }
const char* MediaTypePreset::audioFrequencyText(int code) { return textOf(kFrequencyTexts, code); }
const char* MediaTypePreset::audioStereoText(int code) { return textOf(kStereoTexts, code); }
const char* MediaTypePreset::audioBitCountText(int code) { return textOf(kBitCountTexts, code); }

// Only the codes of the current kind are used; the other kind's codes stay stored for when the
// kind is switched back.
void MediaTypePreset::rebuild() {
  switch (_type) {
    case typeVideo:
      buildVideo();
      return;
    case typeAudio:
      buildAudio();
      return;
    case typePointer: {
      AM_MEDIA_TYPE mt{};
      mt.majortype = MEDIATYPE_Stream;
      mt.subtype = MEDIASUBTYPE_PointerRecord;
      mt.formattype = FORMAT_None;
      _mt.assign(mt);
      return;
    }
    case typeAny: {
      AM_MEDIA_TYPE mt{};
      mt.subtype = MEDIASUBTYPE_None;
      mt.formattype = FORMAT_None;
      mt.bFixedSizeSamples = TRUE;
      _mt.assign(mt);
      return;
    }
    default:
      return;  // an unknown kind keeps the previous type
  }
}

void MediaTypePreset::buildVideo() {
  VIDEOINFO vi;
  std::memset(&vi, 0, sizeof vi);
  // Starting from the current type keeps the members this code does not set, such as the sample
  // flags when the format code is unknown.
  AM_MEDIA_TYPE mt = _mt.get();
  BITMAPINFOHEADER& h = vi.bmiHeader;
  if (_videoFormat >= 0 && _videoFormat < videoUnknown) {
    const VideoFormatRow& row = kVideoFormats[_videoFormat];
    h.biBitCount = row.bitCount;
    h.biCompression = row.compression;
    mt.bFixedSizeSamples = row.fixedSize ? TRUE : FALSE;
    mt.bTemporalCompression = row.temporal ? TRUE : FALSE;
  }
  if (_videoResolution >= 0 && _videoResolution < resUnknown) {
    h.biWidth = kResolutions[_videoResolution].width;
    h.biHeight = kResolutions[_videoResolution].height;
  }
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biPlanes = 1;
  // Rows are padded to four bytes, computed in 64 bits. 720 wide at 24 bits gives (17280 + 31) /
  // 32 = 540 words, or 2160 bytes, and 480 rows give 1036800.
  const uint64_t stride = ((uint64_t(uint32_t(h.biWidth)) * h.biBitCount + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(stride * uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight));
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = subtypeOf(h);
  mt.formattype = FORMAT_VideoInfo;
  mt.lSampleSize = h.biSizeImage;
  _mt.assign(mt, reinterpret_cast<const uint8_t*>(&vi), sizeof vi);
}

void MediaTypePreset::buildAudio() {
  uint8_t block[kAudioFormatSize] = {};
  WAVEFORMATEX wf{};
  AM_MEDIA_TYPE mt = _mt.get();
  if (_audioFrequency >= 0 && _audioFrequency < freqUnknown) wf.nSamplesPerSec = kFrequencies[_audioFrequency];
  if (_audioStereo >= 0 && _audioStereo < stereoUnknown) wf.nChannels = kChannels[_audioStereo];
  if (_audioBitCount >= 0 && _audioBitCount < bitsUnknown) wf.wBitsPerSample = kBitCounts[_audioBitCount];
  // The flags, sample size and tag are set only for a known format. Otherwise the flags and sample
  // size keep the previous type's values, and the switch reaches default with a tag of zero.
  if (_audioFormat >= 0 && _audioFormat < audioUnknown) {
    mt.bFixedSizeSamples = TRUE;
    mt.bTemporalCompression = FALSE;
    mt.lSampleSize = kAudioSampleSize;
    wf.wFormatTag = kAudioTags[_audioFormat];
  }
  switch (_audioFormat) {
    case audioMP3: {
      mt.subtype = GUID_NULL;
      MPEGLAYER3WAVEFORMAT mp3{};
      wf.nBlockAlign = 2;
      wf.nAvgBytesPerSec = 7000;
      wf.cbSize = sizeof mp3 - sizeof(WAVEFORMATEX);
      mp3.wfx = wf;
      mp3.wID = MPEGLAYER3_ID_MPEG;
      std::memcpy(block, &mp3, sizeof mp3);
      break;
    }
    case audioPCM:
      mt.subtype = MEDIASUBTYPE_PCM;
      // Example: 16 bits, stereo, 48000 Hz gives a block align of 2 * 2 = 4 and 4 * 48000 = 192000
      // bytes per second; 0 bits gives 0 for both.
      wf.nBlockAlign = static_cast<WORD>(wf.wBitsPerSample / 8 * wf.nChannels);
      wf.nAvgBytesPerSec = wf.nBlockAlign * wf.nSamplesPerSec;
      wf.cbSize = 0;
      std::memcpy(block, &wf, sizeof wf);
      break;
    case audioMPEG1: {
      mt.subtype = MEDIASUBTYPE_MPEG1AudioPayload;
      MPEG1WAVEFORMAT mpeg{};
      wf.nBlockAlign = 1;
      wf.nAvgBytesPerSec = 8000;
      wf.cbSize = sizeof mpeg - sizeof(WAVEFORMATEX);
      mpeg.wfx = wf;
      mpeg.fwHeadLayer = ACM_MPEG_LAYER2;
      std::memcpy(block, &mpeg, sizeof mpeg);
      break;
    }
    default:
      std::memcpy(block, &wf, sizeof wf);
      break;
  }
  mt.majortype = MEDIATYPE_Audio;
  mt.formattype = FORMAT_WaveFormatEx;
  _mt.assign(mt, block, sizeof block);
}

// The copied type is kept exactly as given and the codes only describe it; getMediaType returns it
// unchanged until a setter rebuilds.
bool MediaTypePreset::assign(const AM_MEDIA_TYPE& mt) {
  if (!_mt.assign(mt)) return false;
  classify();
  return true;
}

void MediaTypePreset::classify() {
  const AM_MEDIA_TYPE& mt = _mt.get();
  // Known formats are recognised only with one of these flag pairs: fixed-size samples without
  // temporal compression, or variable-size samples with it.
  const bool fixedPlain = mt.bFixedSizeSamples != FALSE && mt.bTemporalCompression == FALSE;
  const bool variableTemporal = mt.bFixedSizeSamples == FALSE && mt.bTemporalCompression != FALSE;
  if (mt.majortype == MEDIATYPE_Video) {
    _type = typeVideo;
    _videoFormat = videoUnknown;
    _videoResolution = resUnknown;
    if (mt.pbFormat == nullptr || mt.cbFormat < kVideoClassifyLength) return;
    BITMAPINFOHEADER h;
    // Only the bitmap header's leading fields, biSize through biCompression, are filled; the rest
    // of h is left unset and is not read.
    std::memcpy(&h, mt.pbFormat + offsetof(VIDEOINFOHEADER, bmiHeader),
                kVideoClassifyLength - offsetof(VIDEOINFOHEADER, bmiHeader));
    for (int code = 0; code < videoUnknown; ++code) {
      const VideoFormatRow& row = kVideoFormats[code];
      if (row.bitCount != h.biBitCount || row.compression != h.biCompression) continue;
      // The first row with matching bits and compression decides. If the sample flags do not fit
      // that row, the code stays unknown and later rows are not tried.
      if ((row.fixedSize && fixedPlain) || (!row.fixedSize && variableTemporal)) _videoFormat = code;
      break;
    }
    for (int code = 0; code < resUnknown; ++code) {
      if (kResolutions[code].width == h.biWidth && kResolutions[code].height == h.biHeight) {
        _videoResolution = code;
        break;
      }
    }
  } else if (mt.majortype == MEDIATYPE_Audio) {
    _type = typeAudio;
    _audioFrequency = freqUnknown;
    _audioStereo = stereoUnknown;
    _audioBitCount = bitsUnknown;
    _audioFormat = audioUnknown;
    if (mt.pbFormat == nullptr || mt.cbFormat < kAudioClassifyLength) return;
    WAVEFORMATEX wf{};
    std::memcpy(&wf, mt.pbFormat, kAudioClassifyLength);
    _audioFrequency = codeOf(kFrequencies, wf.nSamplesPerSec, freqUnknown);
    _audioStereo = codeOf(kChannels, wf.nChannels, stereoUnknown);
    _audioBitCount = codeOf(kBitCounts, wf.wBitsPerSample, bitsUnknown);
    // Frequency, channels and bits are classified regardless of the flags, but the format code
    // needs fixed-size, non-temporal samples. For example, 44100 Hz, mono, 16 bits gives
    // freq44100, monaural, bits16.
    if (fixedPlain) _audioFormat = codeOf(kAudioTags, wf.wFormatTag, audioUnknown);
  } else if (mt.majortype == MEDIATYPE_Stream && mt.subtype == MEDIASUBTYPE_PointerRecord &&
             mt.formattype == FORMAT_None) {
    // Only this exact triple counts as the pointer kind; every other type, including other stream
    // types, becomes typeAny.
    _type = typePointer;
  } else {
    _type = typeAny;
  }
}
