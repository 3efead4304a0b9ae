// Class ids of the system filters, and the private interface by which the
// file source hands its file to the splitter.
#pragma once

#include <memory>

#include "guid.h"
#include "unknown.h"

// Given by the platform (the filter wrappers create these by id).
inline constexpr CLSID CLSID_AsyncReader = platform::com::guid("{E436EBB5-524F-11CE-9F53-0020AF0BA770}");
inline constexpr CLSID CLSID_DVSplitter = platform::com::guid("{4EB31670-9FC6-11CF-AF6E-00AA00B67A42}");
inline constexpr CLSID CLSID_InfTee = platform::com::guid("{F8388A40-D5BB-11D0-BE5A-0080C706568E}");
inline constexpr CLSID CLSID_SmartTee = platform::com::guid("{CC58E280-8AA1-11D1-B3F1-00AA003761C5}");

// Our own (found by intelligent connect through their filter entries).
inline constexpr CLSID CLSID_VzMediaSplitter = platform::com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000101}");
inline constexpr CLSID CLSID_VzVideoDecoder = platform::com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000102}");
inline constexpr CLSID CLSID_VzAudioDecoder = platform::com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000103}");
inline constexpr CLSID CLSID_VzDVDecoder = platform::com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000104}");
inline constexpr CLSID CLSID_VzColourConverter = platform::com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000105}");

namespace platform::sysfilters {

class MediaFile;

inline constexpr IID IID_IVzFileSourcePin = platform::com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C000201}");

// On the file source's output pin: the file it opened, for the splitter.
class IVzFileSourcePin : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IVzFileSourcePin;
  // The open file; null before Load.
  virtual std::shared_ptr<MediaFile> file() = 0;

 protected:
  ~IVzFileSourcePin() = default;
};

}  // namespace platform::sysfilters
