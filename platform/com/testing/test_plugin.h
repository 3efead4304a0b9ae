// The interface and class ids of the test plug-in module.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_VzTestObject = platform::com::guid("{E6F32F1B-C702-4609-A9D7-87E1C9C3D513}");
inline constexpr CLSID CLSID_VzTestPage = platform::com::guid("{E41F1B9C-0B9E-4EC5-B8EC-6DC10FC4FB41}");
inline constexpr IID IID_IVzTestObject = platform::com::guid("{0FC724D1-AE04-41E2-A8D3-841810A90027}");
inline constexpr GUID kTestMajorType = platform::com::guid("{CC6A8D59-3B18-4DD5-9F9E-A3D9BFC1598E}");

inline constexpr unsigned kTestNameMax = 32;

class IVzTestObject : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IVzTestObject;

  // The number of objects of this class the module has made, this one included.
  virtual HRESULT getSerial(ULONG* serial) = 0;
  virtual HRESULT getValue(DWORD* value) = 0;
  virtual HRESULT setValue(DWORD value) = 0;
  // Up to kTestNameMax bytes are kept.
  virtual HRESULT getName(char* buffer, ULONG size) = 0;
  virtual HRESULT setName(const char* name) = 0;

 protected:
  ~IVzTestObject() = default;
};
