// A plug-in module for the engine's tests: a video compressor named
// "Refusing Test Video Encoder" that takes no picture at all, as an encoder
// whose codec opens at no size refuses the connection of its input.
#include "device_interfaces.h"
#include "filter_factory.h"
#include "media_types.h"
#include "module.h"
#include "transform_filter.h"

namespace {

constexpr CLSID CLSID_RefusingTestEncoder = platform::com::guid("{8B41E0C7-5D2A-4F93-A6E8-1C7B30D95F24}");
constexpr DWORD kMeritEncoder = 0x200000;

class CRefusingEncoder final : public CTransformFilter {
 public:
  explicit CRefusingEncoder(HRESULT*) : CTransformFilter("Refusing Test Video Encoder", nullptr, CLSID_RefusingTestEncoder) {}

  HRESULT CheckInputType(const CMediaType*) override { return VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT GetMediaType(int, CMediaType*) override { return VFW_S_NO_MORE_ITEMS; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return E_UNEXPECTED; }
};

using platform::com::PinInfo;

const platform::com::ClassEntry kClasses[] = {
    {"Refusing Test Video Encoder", CLSID_RefusingTestEncoder, &platform::mediabase::createInstance<CRefusingEncoder>},
};

const platform::com::FilterInfo kFilters[] = {
    {CLSID_RefusingTestEncoder, "Refusing Test Video Encoder", kMeritEncoder,
     {PinInfo{"XForm In", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}},
      PinInfo{"XForm Out", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_MJPG}}}},
     CLSID_VideoCompressorCategory},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
