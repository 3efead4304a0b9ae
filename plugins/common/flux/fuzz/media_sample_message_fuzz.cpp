// libFuzzer target: a received media sample message. The parser must refuse or
// read any body without leaving it; what it reads must write back to a body
// that parses to the same fields, and its media type must copy, compare and
// classify into preset codes without reading past the format block.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MediaSampleMessage.h"
#include "MediaTypePreset.h"
#include "owned_media_type.h"
#include "zeoutputbytestream.h"

namespace {

bool sameBytes(const uint8_t* a, const uint8_t* b, uint32_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

// What a written message carries of the fields: absent times go as 0.
bool sameFields(const MediaSampleMessage::Fields& a, const MediaSampleMessage::Fields& b) {
  const AM_MEDIA_TYPE& x = a.mediaType;
  const AM_MEDIA_TYPE& y = b.mediaType;
  return a.sequence == b.sequence && a.userDataLength == b.userDataLength &&
         sameBytes(a.userData, b.userData, a.userDataLength) && x.majortype == y.majortype &&
         x.subtype == y.subtype && x.bFixedSizeSamples == y.bFixedSizeSamples &&
         x.bTemporalCompression == y.bTemporalCompression && x.lSampleSize == y.lSampleSize &&
         x.formattype == y.formattype && a.formatLength == b.formatLength &&
         sameBytes(a.format, b.format, a.formatLength) && a.senderClock == b.senderClock &&
         a.hasStart == b.hasStart && a.hasStop == b.hasStop && (a.hasStart ? a.start : 0) == b.start &&
         (a.hasStop ? a.stop : 0) == b.stop && a.hasMediaStart == b.hasMediaStart &&
         a.hasMediaStop == b.hasMediaStop && (a.hasMediaStart ? a.mediaStart : 0) == b.mediaStart &&
         (a.hasMediaStop ? a.mediaStop : 0) == b.mediaStop && a.syncPoint == b.syncPoint &&
         a.discontinuity == b.discontinuity && a.preroll == b.preroll && a.dataLength == b.dataLength &&
         sameBytes(a.data, b.data, a.dataLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  MediaSampleMessage::Fields f;
  if (!MediaSampleMessage::parse(data, static_cast<uint32_t>(size), &f)) return 0;
  if (f.userDataLength > MediaSampleMessage::kMaxUserData || f.formatLength > MediaSampleMessage::kMaxFormatLength)
    std::abort();

  zeOutputByteStream out;
  MediaSampleMessage::write(out, f);
  const char* body = nullptr;
  uint32_t length = 0;
  out.getBuffer(&body, &length);
  MediaSampleMessage::Fields again;
  if (!MediaSampleMessage::parse(reinterpret_cast<const uint8_t*>(body), length, &again) || !sameFields(f, again))
    std::abort();

  // The type as the receiver keeps it, and as a preset classifies it.
  OwnedMediaType type;
  if (!type.assign(f.mediaType, f.format, f.formatLength)) return 0;
  if (type.get().cbFormat != f.formatLength || !OwnedMediaType::equal(type.get(), type.get())) std::abort();
  OwnedMediaType copy(type);
  if (!(copy == type)) std::abort();
  MediaTypePreset preset;
  if (preset.assign(type.get())) {
    volatile size_t sink = 0;
    sink = sink + std::strlen(MediaTypePreset::videoFormatText(preset.getVideoFormat())) +
           std::strlen(MediaTypePreset::videoResolutionText(preset.getVideoResolution())) +
           std::strlen(MediaTypePreset::audioFormatText(preset.getAudioFormat())) +
           std::strlen(MediaTypePreset::audioFrequencyText(preset.getAudioFrequency())) +
           std::strlen(MediaTypePreset::audioStereoText(preset.getAudioStereo())) +
           std::strlen(MediaTypePreset::audioBitCountText(preset.getAudioBitCount()));
  }
  return 0;
}
