// Devices, sources and device controls: the system device enumerator and
// its monikers and property bags, file sources, buffer negotiation, pin
// categories, the capture-device interfaces and the DV decoder's resolution.
// Slot order is declaration order.
#pragma once

#include <cstring>

#include "filter_interfaces.h"
#include "runtime.h"

inline constexpr IID IID_ICreateDevEnum = platform::com::guid("{0C04A65C-43A3-43B4-8F83-BD3DC2D70DC0}");
inline constexpr IID IID_IEnumMoniker = platform::com::guid("{0BCB6BAA-06E7-4E22-9CCA-F5074647B3CD}");
inline constexpr IID IID_IMoniker = platform::com::guid("{83438368-DEEE-43AE-9299-9BCD8F2B5B81}");
inline constexpr IID IID_IPropertyBag = platform::com::guid("{3031A4F3-DCED-4EC7-9530-1C39383209F5}");
inline constexpr IID IID_IErrorLog = platform::com::guid("{EA6614B1-7462-47F6-8180-32520B472CC2}");
inline constexpr IID IID_IBindCtx = platform::com::guid("{B46FFE2E-1FB7-430B-BA8B-FD7FF51FBC4E}");
inline constexpr IID IID_IFileSourceFilter = platform::com::guid("{680A9E81-282B-49C6-ABC2-64952F66EAA2}");
inline constexpr IID IID_IAMBufferNegotiation = platform::com::guid("{966A3DD9-3BC5-40C4-9E52-1575A16DDBB7}");
inline constexpr IID IID_IKsPropertySet = platform::com::guid("{64605160-AE4F-418B-9E03-E72DF37C2FF5}");
inline constexpr IID IID_IAMAnalogVideoDecoder = platform::com::guid("{E05B2A29-C3D2-4F11-8592-FD2F7D36FBF5}");
inline constexpr IID IID_IAMExtDevice = platform::com::guid("{22431D1E-A1EE-4BC4-80B2-9D06E701BCD8}");
inline constexpr IID IID_IAMExtTransport = platform::com::guid("{CB749627-ECDA-404A-9F0D-E23A3BD26F32}");
inline constexpr IID IID_IAMTimecodeReader = platform::com::guid("{81A2491C-29DD-4F4E-B994-377AC4B31467}");
inline constexpr IID IID_IIPDVDec = platform::com::guid("{B8E8BD60-0BFE-11D0-AF91-00AA00B67A42}");

// Classes of the media layer.
inline constexpr CLSID CLSID_FilterGraph = platform::com::guid("{E436EBB3-524F-11CE-9F53-0020AF0BA770}");
inline constexpr CLSID CLSID_SystemDeviceEnum = platform::com::guid("{62BE5D10-60EB-11D0-BD3B-00A0C911CE86}");

// Device categories of the system device enumerator (keys in the settings store).
inline constexpr CLSID CLSID_VideoInputDeviceCategory = platform::com::guid("{860BB310-5D01-11D0-BD3B-00A0C911CE86}");
inline constexpr CLSID CLSID_VideoCompressorCategory = platform::com::guid("{33D9A760-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioCompressorCategory = platform::com::guid("{33D9A761-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioInputDeviceCategory = platform::com::guid("{33D9A762-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioRendererCategory = platform::com::guid("{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}");

// Pin categories, read through IKsPropertySet.
inline constexpr GUID AMPROPSETID_Pin = platform::com::guid("{9B00F101-1567-11D1-B3F1-00AA003761C5}");
inline constexpr DWORD AMPROPERTY_PIN_CATEGORY = 0;
inline constexpr DWORD AMPROPERTY_PIN_MEDIUM = 1;
inline constexpr GUID PIN_CATEGORY_CAPTURE = platform::com::guid("{FB6C4281-0353-11D1-905F-0000C0CC16BA}");
inline constexpr GUID PIN_CATEGORY_PREVIEW = platform::com::guid("{FB6C4282-0353-11D1-905F-0000C0CC16BA}");

// IKsPropertySet::QuerySupported answers.
inline constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
inline constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

// DV decoder display resolutions.
inline constexpr int DVRESOLUTION_FULL = 1000;
inline constexpr int DVRESOLUTION_HALF = 1001;
inline constexpr int DVRESOLUTION_QUARTER = 1002;
inline constexpr int DVRESOLUTION_DC = 1003;

// Length-counted UTF-16 texts: a 4-byte byte count, then the characters
// and a terminating zero; the BSTR points at the characters. Null is "".
using BSTR = WCHAR*;

inline BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(DWORD) + (std::size_t{length} + 1) * sizeof(WCHAR)));
  if (block == nullptr) return nullptr;
  const DWORD bytes = length * sizeof(WCHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<WCHAR*>(block + sizeof(DWORD));
  if (text != nullptr && length > 0) std::memcpy(chars, text, bytes);
  else if (length > 0) std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

inline BSTR SysAllocString(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  UINT length = 0;
  while (text[length] != 0) ++length;
  return SysAllocStringLen(text, length);
}

inline UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  DWORD bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<BYTE*>(text) - sizeof(DWORD), sizeof bytes);
  return bytes / sizeof(WCHAR);
}

inline void SysFreeString(BSTR text) {
  if (text != nullptr) CoTaskMemFree(reinterpret_cast<BYTE*>(text) - sizeof(DWORD));
}

// A tagged value, as far as property bags need: empty, 32-bit integer or text.
using VARTYPE = WORD;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;

struct VARIANT {
  VARTYPE vt;
  union {
    LONG lVal;
    BSTR bstrVal;
  };
};

inline void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->bstrVal = nullptr;
}

// Frees what the value owns and empties it.
inline HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_POINTER;
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  VariantInit(v);
  return S_OK;
}

class IMoniker;

// Not implemented by anything here; callers pass null where one is asked.
class IBindCtx : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IBindCtx;

 protected:
  ~IBindCtx() = default;
};

class IErrorLog : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IErrorLog;

 protected:
  ~IErrorLog() = default;
};

class IPropertyBag : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IPropertyBag;

  // Reads property `name` ("FriendlyName", "CLSID") into `value`, whose vt
  // asks for a type (VT_EMPTY: as stored). E_INVALIDARG when absent.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

// One device of a category.
class IMoniker : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMoniker;

  // Creates the device's filter (riid usually IID_IBaseFilter).
  virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) = 0;
  // Opens the device's properties (riid IID_IPropertyBag).
  virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) = 0;

 protected:
  ~IMoniker() = default;
};

class IEnumMoniker : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IEnumMoniker;
  virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** copy) = 0;

 protected:
  ~IEnumMoniker() = default;
};

class ICreateDevEnum : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_ICreateDevEnum;

  // The devices of `category`; S_FALSE and null when it has none.
  virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** devices, DWORD flags) = 0;

 protected:
  ~ICreateDevEnum() = default;
};

class IFileSourceFilter : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IFileSourceFilter;

  // Opens `fileName` (UTF-16 path); `mt` may be null (the type is found).
  virtual HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) = 0;
  // The name (CoTaskMemAlloc'ed) and, when `mt` is given, the type.
  virtual HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) = 0;

 protected:
  ~IFileSourceFilter() = default;
};

// On output pins: the buffers their connection should use. A member of -1
// means "no preference".
class IAMBufferNegotiation : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IAMBufferNegotiation;

  virtual HRESULT SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* props) = 0;
  virtual HRESULT GetAllocatorProperties(ALLOCATOR_PROPERTIES* props) = 0;

 protected:
  ~IAMBufferNegotiation() = default;
};

class IKsPropertySet : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IKsPropertySet;

  virtual HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) = 0;
  // Reads a property into `data`; *returned gets the bytes written.
  virtual HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                      DWORD* returned) = 0;
  virtual HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) = 0;

 protected:
  ~IKsPropertySet() = default;
};

// Capture-device interfaces whose presence tells an analog decoder or a DV
// camcorder; nothing calls their methods.
class IAMAnalogVideoDecoder : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IAMAnalogVideoDecoder;

 protected:
  ~IAMAnalogVideoDecoder() = default;
};

class IAMExtDevice : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IAMExtDevice;

 protected:
  ~IAMExtDevice() = default;
};

class IAMExtTransport : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IAMExtTransport;

 protected:
  ~IAMExtTransport() = default;
};

class IAMTimecodeReader : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IAMTimecodeReader;

 protected:
  ~IAMTimecodeReader() = default;
};

// The DV decoder's output resolution (DVRESOLUTION_*).
class IIPDVDec : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IIPDVDec;

  virtual HRESULT get_IPDisplay(int* resolution) = 0;
  virtual HRESULT put_IPDisplay(int resolution) = 0;

 protected:
  ~IIPDVDec() = default;
};
