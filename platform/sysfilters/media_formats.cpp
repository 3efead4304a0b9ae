/*
 * Builds DirectShow media types from video and audio stream parameters, and reads such types back
 * into VideoFormat and AudioFormat with range checks. Video types are a VIDEOINFOHEADER followed
 * by codec private data. Audio types are a WAVEFORMATEX, its MP3 or MPEG-1 extension, or a
 * WAVEFORMATEX followed by private data. The RGB24 and PCM presets go through the same builders,
 * and readPcmType narrows readAudioType to 16-bit PCM.
 */
#include "media_formats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rgb_converter.h"

namespace platform::sysfilters {
namespace {

constexpr std::size_t kMaxExtradata = 1 << 16;

// Allocates the format block as header plus extradata, writes the header at its start and the
// extradata right after it, and returns the type without a format block if allocation fails. The
// sample size is the RGB24 DIB size of the frame even for encoded subtypes: width 10 and height 2
// give a 32-byte stride and 64 bytes.
CMediaType videoInfoType(const GUID& subtype, DWORD compression, int width, int height, std::int64_t frameDuration,
                         const std::vector<std::uint8_t>& extradata, const RECT& target = {}) {
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_VideoInfo);
  BYTE* block = mt.AllocFormatBuffer(static_cast<ULONG>(sizeof(VIDEOINFOHEADER) + extradata.size()));
  if (!block) return mt;
  std::memset(block, 0, sizeof(VIDEOINFOHEADER));
  VIDEOINFOHEADER vih{};
  vih.rcTarget = target;
  vih.AvgTimePerFrame = frameDuration;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 24;
  vih.bmiHeader.biCompression = compression;
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(RgbConverter::dibSize(width, height));
  std::memcpy(block, &vih, sizeof vih);
  if (!extradata.empty()) std::memcpy(block + sizeof vih, extradata.data(), extradata.size());
  mt.SetSampleSize(vih.bmiHeader.biSizeImage);
  return mt;
}

}  // namespace

CMediaType makeRgb24Type(int width, int height, std::int64_t frameDuration) {
  CMediaType mt = videoInfoType(MEDIASUBTYPE_RGB24, BI_RGB, width, height, frameDuration, {});
  mt.SetTemporalCompression(FALSE);
  return mt;
}

CMediaType makeVideoType(const VideoFormat& format) {
  if (!format.codec) return makeRgb24Type(format.width, format.height, format.frameDuration);
  RECT target{};
  // The target rectangle is written only when both picture sides are set; otherwise rcTarget stays
  // all zero.
  if (format.pictureWidth > 0 && format.pictureHeight > 0) target = {0, 0, format.pictureWidth, format.pictureHeight};
  CMediaType mt = videoInfoType(format.codec->subtype, format.codec->compression, format.width, format.height,
                                format.frameDuration, format.extradata, target);
  // Codecs with samples of varying size get a variable-size type, which clears the sample size set
  // by videoInfoType.
  if (!format.codec->fixedSizeSamples) mt.SetVariableSize();
  mt.SetTemporalCompression(format.codec->temporalCompression ? TRUE : FALSE);
  return mt;
}

CMediaType makePcmType(int sampleRate, int channels) {
  AudioFormat f;
  f.codec = findAudioCodec(WAVE_FORMAT_PCM);
  f.sampleRate = sampleRate;
  f.channels = channels;
  f.bitsPerSample = 16;
  return makeAudioType(f);
}

CMediaType makeAudioType(const AudioFormat& format) {
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  if (!format.codec) return mt;
  mt.SetSubtype(&format.codec->subtype);
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = static_cast<WORD>(format.codec->compression);
  wfx.nChannels = static_cast<WORD>(format.channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(format.sampleRate);
  wfx.wBitsPerSample = static_cast<WORD>(format.bitsPerSample);
  std::vector<BYTE> block;
  switch (wfx.wFormatTag) {
    case WAVE_FORMAT_PCM:
      // PCM block alignment is the whole bytes of one frame. For example, 2 channels of 16 bits
      // give 4, and at 44100 samples per second that makes 176400 bytes per second.
      wfx.nBlockAlign = static_cast<WORD>(format.channels * format.bitsPerSample / 8);
      wfx.nAvgBytesPerSec = wfx.nBlockAlign * wfx.nSamplesPerSec;
      block.resize(sizeof wfx);
      std::memcpy(block.data(), &wfx, sizeof wfx);
      break;
    case WAVE_FORMAT_MPEGLAYER3: {
      MPEGLAYER3WAVEFORMAT mp3{};
      wfx.nBlockAlign = 1;
      wfx.nAvgBytesPerSec = static_cast<DWORD>(format.bitRate / 8);
      wfx.cbSize = sizeof mp3 - sizeof wfx;
      mp3.wfx = wfx;
      mp3.wID = MPEGLAYER3_ID_MPEG;
      block.resize(sizeof mp3);
      std::memcpy(block.data(), &mp3, sizeof mp3);
      break;
    }
    case WAVE_FORMAT_MPEG: {
      MPEG1WAVEFORMAT mp2{};
      wfx.nBlockAlign = 1;
      wfx.nAvgBytesPerSec = static_cast<DWORD>(format.bitRate / 8);
      wfx.cbSize = sizeof mp2 - sizeof wfx;
      mp2.wfx = wfx;
      mp2.fwHeadLayer = ACM_MPEG_LAYER2;
      mp2.dwHeadBitrate = static_cast<DWORD>(format.bitRate);
      block.resize(sizeof mp2);
      std::memcpy(block.data(), &mp2, sizeof mp2);
      break;
    }
    default:
      wfx.nBlockAlign = static_cast<WORD>(format.blockAlign);
      wfx.nAvgBytesPerSec = static_cast<DWORD>(format.bitRate / 8);
      // Private data longer than the 16-bit cbSize can count is cut to 65535 bytes, so cbSize and
      // the copied length agree.
      wfx.cbSize = static_cast<WORD>(std::min(format.extradata.size(), kMaxExtradata - 1));
      block.resize(sizeof wfx + wfx.cbSize);
      std::memcpy(block.data(), &wfx, sizeof wfx);
      if (wfx.cbSize != 0) std::memcpy(block.data() + sizeof wfx, format.extradata.data(), wfx.cbSize);
      break;
  }
  mt.SetFormat(block.data(), static_cast<ULONG>(block.size()));
  // What the presets carry: fixed-size samples, no temporal compression.
  mt.SetTemporalCompression(FALSE);
  // PCM samples are sized by one block; every other format gets a fixed sample size of 100000.
  mt.SetSampleSize(wfx.wFormatTag == WAVE_FORMAT_PCM ? wfx.nBlockAlign : 100000);
  return mt;
}

// Copies the header out of pbFormat rather than pointing into it. Then it checks that the width is
// positive, the height is nonzero, and both stay within kMaxPictureSide in absolute value.
// Negative (top-down) heights pass only for codec subtypes.
bool readVideoType(const AM_MEDIA_TYPE& mt, VideoFormat& out) {
  if (mt.majortype != MEDIATYPE_Video || mt.formattype != FORMAT_VideoInfo || !mt.pbFormat ||
      mt.cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt.pbFormat, sizeof vih);
  const BITMAPINFOHEADER& bih = vih.bmiHeader;
  if (bih.biWidth <= 0 || bih.biWidth > kMaxPictureSide || bih.biHeight == 0 || bih.biHeight > kMaxPictureSide ||
      bih.biHeight < -kMaxPictureSide)
    return false;
  VideoFormat f;
  if (mt.subtype == MEDIASUBTYPE_RGB24) {
    // Bottom-up rows only (what our converters write and read).
    if (bih.biCompression != BI_RGB || bih.biBitCount != 24 || bih.biHeight < 0) return false;
  } else {
    // The subtype GUID is tried first and the FOURCC in biCompression second, so a type with an
    // unknown subtype can still name a codec.
    f.codec = findVideoCodec(mt.subtype);
    if (!f.codec) f.codec = findVideoCodecByFourCC(bih.biCompression);
    if (!f.codec) return false;
    // Everything after the header counts as private data, capped at kMaxExtradata. cbFormat was
    // checked to be at least the header size, so the subtraction does not wrap.
    const std::size_t extra = std::min<std::size_t>(mt.cbFormat - sizeof vih, kMaxExtradata);
    f.extradata.assign(mt.pbFormat + sizeof vih, mt.pbFormat + sizeof vih + extra);
    // The picture's own size; a target rectangle of any other form is no such record.
    const RECT& t = vih.rcTarget;
    // The target is taken as the picture size only when it starts at the origin, lies within
    // kMaxPictureSide and differs from the frame size. A target equal to the frame size leaves the
    // picture size at 0, and shownSize then gives the same frame size anyway.
    if (t.left == 0 && t.top == 0 && t.right > 0 && t.right <= kMaxPictureSide && t.bottom > 0 &&
        t.bottom <= kMaxPictureSide && (t.right != bih.biWidth || t.bottom != std::abs(bih.biHeight))) {
      f.pictureWidth = t.right;
      f.pictureHeight = t.bottom;
    }
  }
  f.width = bih.biWidth;
  f.height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
  // A zero or negative frame duration is read as unknown.
  f.frameDuration = vih.AvgTimePerFrame > 0 ? vih.AvgTimePerFrame : 0;
  out = std::move(f);
  return true;
}

FrameSize shownSize(const VideoFormat& format) {
  if (format.pictureWidth > 0 && format.pictureHeight > 0) return {format.pictureWidth, format.pictureHeight};
  return {format.width, format.height};
}

// Accepts only a format tag found in the codec table, with 1 to kMaxChannels channels and a rate
// of 1 to kMaxSampleRate; the subtype is not compared.
bool readAudioType(const AM_MEDIA_TYPE& mt, AudioFormat& out) {
  if (mt.majortype != MEDIATYPE_Audio || mt.formattype != FORMAT_WaveFormatEx || !mt.pbFormat ||
      mt.cbFormat < sizeof(WAVEFORMATEX))
    return false;
  WAVEFORMATEX wfx;
  std::memcpy(&wfx, mt.pbFormat, sizeof wfx);
  AudioFormat f;
  f.codec = findAudioCodec(wfx.wFormatTag);
  if (!f.codec || wfx.nChannels == 0 || wfx.nChannels > kMaxChannels || wfx.nSamplesPerSec == 0 ||
      wfx.nSamplesPerSec > kMaxSampleRate)
    return false;
  f.sampleRate = static_cast<int>(wfx.nSamplesPerSec);
  f.channels = wfx.nChannels;
  f.bitsPerSample = wfx.wBitsPerSample;
  f.blockAlign = wfx.nBlockAlign;
  // The byte rate is capped at 100 million before the multiplication by 8, so the bit rate fits in
  // an int (at most 800 million).
  f.bitRate = static_cast<int>(std::min<DWORD>(wfx.nAvgBytesPerSec, 100'000'000) * 8);
  // The MP3 and MPEG-1 extensions are not private data. For other tags, the copy is bounded by
  // both cbSize and the bytes actually present after the header.
  if (wfx.wFormatTag != WAVE_FORMAT_MPEGLAYER3 && wfx.wFormatTag != WAVE_FORMAT_MPEG) {
    const std::size_t extra = std::min<std::size_t>(wfx.cbSize, mt.cbFormat - sizeof wfx);
    f.extradata.assign(mt.pbFormat + sizeof wfx, mt.pbFormat + sizeof wfx + extra);
  }
  out = std::move(f);
  return true;
}

bool readPcmType(const AM_MEDIA_TYPE& mt, int& sampleRate, int& channels) {
  AudioFormat f;
  // readAudioType succeeds only with a codec, so f.codec is non-null by the time its compression
  // is read.
  if (!readAudioType(mt, f) || f.codec->compression != WAVE_FORMAT_PCM || f.bitsPerSample != 16) return false;
  sampleRate = f.sampleRate;
  channels = f.channels;
  return true;
}

}  // namespace platform::sysfilters
