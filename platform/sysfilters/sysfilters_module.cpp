// The plug-in module of the system filters: its class table, and the
// filter entries it registers, computed from what this FFmpeg build has
// (an encoder FFmpeg lacks is neither registered nor creatable).
#include "sysfilters_module.h"

#include <array>
#include <utility>
#include <vector>

#include "async_reader.h"
#include "audio_decoder_filter.h"
#include "colour_converter.h"
#include "device_interfaces.h"
#include "dv_splitter.h"
#include "encoder_filters.h"
#include "filter_factory.h"
#include "media_splitter.h"
#include "module.h"
#include "tee_filters.h"
#include "video_decoder_filter.h"

namespace platform::sysfilters {
namespace {

using com::FilterInfo;
using com::PinInfo;
using com::PinMediaType;

constexpr std::size_t kMaxCodecs = 24;

template <std::size_t I>
HRESULT createEncoder(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  if (I >= codecTable().size()) return E_FAIL;
  return createEncoderFilter(codecTable()[I], riid, ppv);
}

template <std::size_t... I>
constexpr std::array<com::CreateFunction, sizeof...(I)> encoderCreators(std::index_sequence<I...>) {
  return {&createEncoder<I>...};
}

constexpr auto kEncoderCreators = encoderCreators(std::make_index_sequence<kMaxCodecs>{});

std::vector<com::ClassEntry> makeClasses() {
  std::vector<com::ClassEntry> classes = {
      {"File Source (Async.)", CLSID_AsyncReader, &mediabase::createInstance<CAsyncReader>},
      {"Media Splitter", CLSID_VzMediaSplitter, &mediabase::createInstance<CMediaSplitter>},
      {"Video Decoder", CLSID_VzVideoDecoder, &mediabase::createInstance<CVideoDecoderFilter>},
      {"Audio Decoder", CLSID_VzAudioDecoder, &mediabase::createInstance<CAudioDecoderFilter>},
      {"DV Video Decoder", CLSID_VzDVDecoder, &mediabase::createInstance<CDVDecoderFilter>},
      {"Colour Space Converter", CLSID_VzColourConverter, &mediabase::createInstance<CColourConverter>},
      {"Infinite Pin Tee Filter", CLSID_InfTee, &mediabase::createInstance<CInfTee>},
      {"Smart Tee", CLSID_SmartTee, &mediabase::createInstance<CSmartTee>},
      {"DV Splitter", CLSID_DVSplitter, &mediabase::createInstance<CDVSplitter>},
  };
  const auto codecs = codecTable();
  for (std::size_t i = 0; i < codecs.size() && i < kMaxCodecs; ++i)
    if (codecs[i].encoderName && hasEncoder(codecs[i]))
      classes.push_back({codecs[i].friendlyName, codecs[i].encoderClsid, kEncoderCreators[i]});
  return classes;
}

PinInfo pin(const char* name, bool output, std::vector<PinMediaType> types, bool many = false) {
  PinInfo p;
  p.name = name;
  p.output = output;
  p.many = many;
  p.mediaTypes = std::move(types);
  return p;
}

std::vector<FilterInfo> makeFilters() {
  const PinMediaType rgb{MEDIATYPE_Video, MEDIASUBTYPE_RGB24};
  const PinMediaType pcm{MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
  const PinMediaType any{GUID_NULL, GUID_NULL};
  std::vector<PinMediaType> videoIn, audioIn, rawIn;
  for (const CodecEntry& c : codecTable()) {
    if (!hasDecoder(c) || c.subtype == MEDIASUBTYPE_dvsd || c.subtype == MEDIASUBTYPE_PCM) continue;
    (c.kind == CodecKind::Video ? videoIn : audioIn)
        .push_back({c.kind == CodecKind::Video ? MEDIATYPE_Video : MEDIATYPE_Audio, c.subtype});
  }
  // Compressed audio typed only by its format tag (the MP3 preset).
  audioIn.push_back({MEDIATYPE_Audio, GUID_NULL});
  for (const RawLayout& l : rawLayouts()) rawIn.push_back({MEDIATYPE_Video, l.subtype});

  std::vector<FilterInfo> filters = {
      {CLSID_AsyncReader, "File Source (Async.)", kMeritSource, {pin("Output", true, {{MEDIATYPE_Stream, GUID_NULL}})}},
      {CLSID_VzMediaSplitter,
       "Media Splitter",
       kMeritDecoder,
       {pin("Input", false, {{MEDIATYPE_Stream, GUID_NULL}}), pin("Output", true, {any}, true)}},
      {CLSID_VzVideoDecoder,
       "Video Decoder",
       kMeritDecoder,
       {pin("XForm In", false, videoIn), pin("XForm Out", true, {rgb})}},
      {CLSID_VzAudioDecoder,
       "Audio Decoder",
       kMeritDecoder,
       {pin("XForm In", false, audioIn), pin("XForm Out", true, {pcm})}},
      {CLSID_VzDVDecoder,
       "DV Video Decoder",
       kMeritDecoder,
       {pin("XForm In", false, {{MEDIATYPE_Video, MEDIASUBTYPE_dvsd}}), pin("XForm Out", true, {rgb})}},
      {CLSID_VzColourConverter,
       "Colour Space Converter",
       kMeritConverter,
       {pin("XForm In", false, rawIn), pin("XForm Out", true, {rgb})}},
      {CLSID_InfTee,
       "Infinite Pin Tee Filter",
       kMeritTee,
       {pin("Input", false, {any}), pin("Output", true, {any}, true)}},
      {CLSID_SmartTee,
       "Smart Tee",
       kMeritTee,
       {pin("Input", false, {any}), pin("Capture", true, {any}), pin("Preview", true, {any})}},
      {CLSID_DVSplitter,
       "DV Splitter",
       kMeritDecoder,
       {pin("Input", false, {{MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd}}),
        pin("DVVidOut0", true, {{MEDIATYPE_Video, MEDIASUBTYPE_dvsd}}), pin("AudOut00", true, {pcm})}},
  };
  for (const CodecEntry& c : codecTable()) {
    if (!c.encoderName || !hasEncoder(c)) continue;
    const bool video = c.kind == CodecKind::Video;
    const GUID major = video ? MEDIATYPE_Video : MEDIATYPE_Audio;
    filters.emplace_back(
        c.encoderClsid, c.friendlyName, kMeritEncoder,
        std::vector<PinInfo>{pin("XForm In", false, {video ? rgb : pcm}), pin("XForm Out", true, {{major, c.subtype}})},
        video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory);
  }
  return filters;
}

const std::vector<com::ClassEntry>& classes() {
  static const std::vector<com::ClassEntry> table = makeClasses();
  return table;
}

// An object of this module, to find the module's path by.
const char moduleAnchor = 0;

}  // namespace

std::vector<com::FilterInfo> sysfilterEntries() { return makeFilters(); }

std::span<const com::ClassEntry> sysfilterClasses() { return classes(); }

}  // namespace platform::sysfilters

using platform::sysfilters::sysfilterClasses;
using platform::sysfilters::sysfilterEntries;

VZ_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return platform::com::moduleGetClassObject(sysfilterClasses(), clsid, riid, ppv);
}

VZ_COM_EXPORT HRESULT DllCanUnloadNow() { return platform::com::moduleCanUnloadNow(); }

VZ_COM_EXPORT HRESULT DllRegisterServer() {
  const auto filters = sysfilterEntries();
  return platform::com::registerModule(sysfilterClasses(), filters,
                                       platform::com::modulePathOf(&platform::sysfilters::moduleAnchor));
}

VZ_COM_EXPORT HRESULT DllUnregisterServer() {
  const auto filters = sysfilterEntries();
  return platform::com::unregisterModule(sysfilterClasses(), filters);
}
