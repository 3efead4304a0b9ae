/*
 * Turns a media type into display text. Each GUID is looked up in a fixed name table, and the
 * format part reads the format block only when its format type and length allow. mediaTypeText
 * joins the three parts and cuts the result to the caller's capacity.
 */
#include "media_type_text.h"

#include <cstdio>
#include <cstring>

#include "MediaTypePreset.h"

namespace {

struct GuidName {
  GUID guid;
  const char* name;
};

// Searched front to back, so the first entry with an equal GUID gives the name; GUIDs not listed
// read as "Unknown GUID Name".
const GuidName kNames[] = {
    {GUID_NULL, "GUID_NULL"},
    {MEDIATYPE_Video, "MEDIATYPE_Video"},
    {MEDIATYPE_Audio, "MEDIATYPE_Audio"},
    {MEDIATYPE_Interleaved, "MEDIATYPE_Interleaved"},
    {MEDIATYPE_Stream, "MEDIATYPE_Stream"},
    {MEDIASUBTYPE_None, "MEDIASUBTYPE_None"},
    {MEDIASUBTYPE_RGB8, "MEDIASUBTYPE_RGB8"},
    {MEDIASUBTYPE_RGB565, "MEDIASUBTYPE_RGB565"},
    {MEDIASUBTYPE_RGB555, "MEDIASUBTYPE_RGB555"},
    {MEDIASUBTYPE_RGB24, "MEDIASUBTYPE_RGB24"},
    {MEDIASUBTYPE_RGB32, "MEDIASUBTYPE_RGB32"},
    {MEDIASUBTYPE_PCM, "MEDIASUBTYPE_PCM"},
    {MEDIASUBTYPE_MPEG1AudioPayload, "MEDIASUBTYPE_MPEG1AudioPayload"},
    {MEDIASUBTYPE_MP3, "MEDIASUBTYPE_MP3"},
    {MEDIASUBTYPE_dvsd, "MEDIASUBTYPE_dvsd"},
    {MEDIASUBTYPE_MP42, "MEDIASUBTYPE_MP42"},
    {MEDIASUBTYPE_MP43, "MEDIASUBTYPE_MP43"},
    {MEDIASUBTYPE_m261, "MEDIASUBTYPE_m261"},
    {MEDIASUBTYPE_m263, "MEDIASUBTYPE_m263"},
    {MEDIASUBTYPE_MJPG, "MEDIASUBTYPE_MJPG"},
    {MEDIASUBTYPE_H264, "MEDIASUBTYPE_H264"},
    {MEDIASUBTYPE_PointerRecord, "MEDIASUBTYPE_PointerRecord"},
    {FORMAT_None, "FORMAT_None"},
    {FORMAT_VideoInfo, "FORMAT_VideoInfo"},
    {FORMAT_WaveFormatEx, "FORMAT_WaveFormatEx"},
    {FORMAT_MPEGVideo, "FORMAT_MPEGVideo"},
    {FORMAT_DvInfo, "FORMAT_DvInfo"},
};

// strnlen stops at the first NUL or after n characters, so an unterminated source is never read
// past n.
std::string cut(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }

std::string formatText(const AM_MEDIA_TYPE& mt) {
  char text[300];
  const bool video = mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGVideo;
  // The header is copied by memcpy, so the block's alignment does not matter. Other compression
  // codes show as their four bytes, lowest first, and %4.4s right-aligns a shorter code: RGB24
  // 32x24 reads " RGB 32x24, 24 bits".
  if (video && mt.pbFormat != nullptr && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.pbFormat, sizeof vih);
    const BITMAPINFOHEADER& h = vih.bmiHeader;
    char code[5] = {};
    if (h.biCompression == BI_RGB)
      std::memcpy(code, "RGB", 3);
    else if (h.biCompression == BI_BITFIELDS)
      std::memcpy(code, "BITF", 4);
    else
      for (int i = 0; i < 4; ++i) code[i] = static_cast<char>(h.biCompression >> (8 * i));
    std::snprintf(text, sizeof text, "%4.4s %dx%d, %d bits", code, static_cast<int>(h.biWidth),
                  static_cast<int>(h.biHeight), static_cast<int>(h.biBitCount));
    return text;
  }
  // Only the bytes before cbSize must be present; wf starts zeroed. Any channel count but 1 shows
  // as stereo, and 44100 prints as 44.100 KHz.
  if (mt.formattype == FORMAT_WaveFormatEx && mt.pbFormat != nullptr && mt.cbFormat >= offsetof(WAVEFORMATEX, cbSize)) {
    WAVEFORMATEX wf{};
    std::memcpy(&wf, mt.pbFormat, offsetof(WAVEFORMATEX, cbSize));
    std::snprintf(text, sizeof text, "%s: %.3f KHz %d bit %s ", cut(mediaGuidName(mt.formattype), 49).c_str(),
                  wf.nSamplesPerSec / 1000.0, static_cast<int>(wf.wBitsPerSample),
                  wf.nChannels == 1 ? "mono" : "stereo");
    return text;
  }
  return cut(mediaGuidName(mt.formattype), 299);
}

}  // namespace

const char* mediaGuidName(const GUID& g) {
  for (const GuidName& n : kNames)
    if (n.guid == g) return n.name;
  return "Unknown GUID Name";
}

std::string mediaTypeText(const AM_MEDIA_TYPE& mt, size_t capacity) {
  std::string text = "MajorType:" + cut(mediaGuidName(mt.majortype), 99) + "\nSubType:" +
                     cut(mediaGuidName(mt.subtype), 99) + "\nFormat:" + formatText(mt);
  // Zero capacity gives empty text; otherwise at most capacity - 1 characters remain, leaving room
  // for a terminator.
  if (capacity == 0) return {};
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}
