/*
 * Holds one constant table that links a media subtype and its compression code to an FFmpeg codec
 * id, an encoder name and an encoder filter identity. Lookups scan it in order and return the
 * first matching row, or null. Rows with a null encoder name are decode only. hasEncoder and
 * hasDecoder ask the linked FFmpeg build what it actually has. encodedFrameSize maps a picture
 * size onto the sizes an encoder can take.
 */
#include "codec_table.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdlib>

namespace platform::sysfilters {
namespace {

using media::fourCCGuid;
using media::makeFourCC;

constexpr GUID kH264 = MEDIASUBTYPE_H264;

// Class ids of the encoder filters: our own, stable (saved graphs and
// priority files name the friendly names, the device enumerator the ids).
const CodecEntry kCodecs[] = {
    {CodecKind::Video, MEDIASUBTYPE_MP42, makeFourCC('M', 'P', '4', '2'), AV_CODEC_ID_MSMPEG4V2, "msmpeg4v2",
     "Varzel MPEG-4 v2 Video Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000001}"), false, true},
    {CodecKind::Video, MEDIASUBTYPE_MP43, makeFourCC('M', 'P', '4', '3'), AV_CODEC_ID_MSMPEG4V3, "msmpeg4",
     "Varzel MPEG-4 v3 Video Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000002}"), false, true},
    {CodecKind::Video, MEDIASUBTYPE_dvsd, makeFourCC('d', 'v', 's', 'd'), AV_CODEC_ID_DVVIDEO, "dvvideo",
     "Varzel DV Video Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000003}"), true, false},
    {CodecKind::Video, MEDIASUBTYPE_m261, makeFourCC('m', '2', '6', '1'), AV_CODEC_ID_H261, "h261",
     "Varzel H.261 Video Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000004}"), false, true},
    {CodecKind::Video, MEDIASUBTYPE_m263, makeFourCC('m', '2', '6', '3'), AV_CODEC_ID_H263, "h263",
     "Varzel H.263 Video Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000005}"), false, true},
    {CodecKind::Video, MEDIASUBTYPE_MJPG, makeFourCC('M', 'J', 'P', 'G'), AV_CODEC_ID_MJPEG, "mjpeg",
     "Varzel Motion JPEG Video Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000006}"), true, false},
    {CodecKind::Video, kH264, makeFourCC('H', '2', '6', '4'), AV_CODEC_ID_H264, "libx264", "Varzel H.264 Video Encoder",
     com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000007}"), false, true},
    // Decode only: what files bring.
    {CodecKind::Video, fourCCGuid(makeFourCC('M', 'P', '4', 'V')), makeFourCC('M', 'P', '4', 'V'), AV_CODEC_ID_MPEG4,
     nullptr, nullptr, GUID_NULL, false, true},
    {CodecKind::Video, fourCCGuid(makeFourCC('M', 'P', 'G', '1')), makeFourCC('M', 'P', 'G', '1'),
     AV_CODEC_ID_MPEG1VIDEO, nullptr, nullptr, GUID_NULL, false, true},
    {CodecKind::Video, fourCCGuid(makeFourCC('M', 'P', 'G', '2')), makeFourCC('M', 'P', 'G', '2'),
     AV_CODEC_ID_MPEG2VIDEO, nullptr, nullptr, GUID_NULL, false, true},
    {CodecKind::Audio, MEDIASUBTYPE_MP3, WAVE_FORMAT_MPEGLAYER3, AV_CODEC_ID_MP3, "libmp3lame",
     "Varzel MP3 Audio Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000011}"), true, false},
    {CodecKind::Audio, MEDIASUBTYPE_MPEG1AudioPayload, WAVE_FORMAT_MPEG, AV_CODEC_ID_MP2, "mp2",
     "Varzel MPEG-1 Layer 2 Audio Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000012}"), true, false},
    {CodecKind::Audio, MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, AV_CODEC_ID_PCM_S16LE, "pcm_s16le",
     "Varzel PCM Audio Encoder", com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000013}"), true, false},
    {CodecKind::Audio, fourCCGuid(0x00FF), 0x00FF, AV_CODEC_ID_AAC, nullptr, nullptr, GUID_NULL, true, false},
    {CodecKind::Audio, fourCCGuid(0x2000), 0x2000, AV_CODEC_ID_AC3, nullptr, nullptr, GUID_NULL, true, false},
};

}  // namespace

// The span covers the static array, so entries stay valid for the whole program.
std::span<const CodecEntry> codecTable() { return kCodecs; }

const CodecEntry* findVideoCodec(const GUID& subtype) {
  // The first match in table order wins. Decode-only rows are matched as well.
  for (const CodecEntry& e : kCodecs)
    if (e.kind == CodecKind::Video && e.subtype == subtype) return &e;
  return nullptr;
}

const CodecEntry* findVideoCodecByFourCC(DWORD fourcc) {
  // Without the kind test, audio rows could also match, because their compression field holds a
  // format tag.
  for (const CodecEntry& e : kCodecs)
    if (e.kind == CodecKind::Video && e.compression == fourcc) return &e;
  return nullptr;
}

const CodecEntry* findAudioCodec(WORD formatTag) {
  // The WORD tag is widened and compared against audio rows only.
  for (const CodecEntry& e : kCodecs)
    if (e.kind == CodecKind::Audio && e.compression == formatTag) return &e;
  return nullptr;
}

const CodecEntry* findCodecById(int codecId) {
  // Has no kind test, so the first row with this id, video or audio, is returned.
  for (const CodecEntry& e : kCodecs)
    if (e.codecId == codecId) return &e;
  return nullptr;
}

bool hasEncoder(const CodecEntry& entry) {
  // A decode-only row never reports an encoder. Otherwise the encoder is looked up by name, not by
  // id, so the specific library encoder named in the row has to be present.
  return entry.encoderName != nullptr && avcodec_find_encoder_by_name(entry.encoderName) != nullptr;
}

bool hasDecoder(const CodecEntry& entry) {
  // The stored int is cast back to AVCodecID. Every row has a codec id, so any row can be asked.
  return avcodec_find_decoder(static_cast<AVCodecID>(entry.codecId)) != nullptr;
}

FrameSize encodedFrameSize(const CodecEntry& entry, int width, int height) {
  switch (entry.codecId) {
    case AV_CODEC_ID_DVVIDEO:
      // DV width is always 720. The height snaps to 576 above 480 and to 480 otherwise, so 640x480
      // gives 720x480 and 720x500 gives 720x576.
      return {720, height > 480 ? 576 : 480};
    case AV_CODEC_ID_H261:
      // Anything larger than 176x144 on either side becomes 352x288. For example, 320x240 gives
      // 352x288, while 160x120 gives 176x144.
      return width > 176 || height > 144 ? FrameSize{352, 288} : FrameSize{176, 144};
    case AV_CODEC_ID_H263: {
      static constexpr FrameSize kSizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
      // Takes the first size, in ascending order, that holds both sides. For example, 320x240
      // gives 352x288, and 2000x1000 fits none, so it gives the largest, 1408x1152.
      for (const FrameSize& s : kSizes)
        if (width <= s.width && height <= s.height) return s;
      return kSizes[4];
    }
    // Each odd side is rounded up by one. For example, 641x481 gives 642x482, and 640x480 stays as
    // it is.
    default:
      // Even sizes for 4:2:0 encoders.
      return {(width + 1) & ~1, (height + 1) & ~1};
  }
}

}  // namespace platform::sysfilters
