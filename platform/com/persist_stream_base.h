// Stream persistence as every plug-in saves its settings: first the version
// stamp (the filter's software version as 11 zero-padded decimal digits and
// a space, in UTF-16 little-endian, 24 bytes), then the filter's own fields
// (fixed-width little-endian, stream_io.h). GetSizeMax answers 24 plus the
// filter's SizeMax.
//
// A class lists it among its interfaces and implements the hooks:
//   class Meter : public ComObject<IMeter, PersistStreamBase> { ... };
#pragma once

#include "stream.h"

namespace platform::com {

inline constexpr ULONG kVersionStampSize = 24;

HRESULT writeVersionStamp(IStream* stream, DWORD version);
// E_FAIL when the 24 bytes are not a stamp; the stream's error when it fails or ends.
HRESULT readVersionStamp(IStream* stream, DWORD* version);

class PersistStreamBase : public IPersistStream {
 public:
  HRESULT IsDirty() override { return _dirty ? S_OK : S_FALSE; }
  // Reads the stamp (kept as fileVersion), then the filter's fields.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  void SetDirty(bool dirty) { _dirty = dirty; }
  // The version read by the last Load; 0 before any.
  DWORD fileVersion() const { return _fileVersion; }

 protected:
  ~PersistStreamBase() = default;

  // The filter's own fields; a failure ends Load or Save with that error.
  virtual HRESULT WriteToStream(IStream* stream) = 0;
  virtual HRESULT ReadFromStream(IStream* stream) = 0;
  // The most bytes WriteToStream writes.
  virtual int SizeMax() = 0;
  // The version written in the stamp.
  virtual DWORD GetSoftwareVersion() { return 0; }

 private:
  bool _dirty = false;
  DWORD _fileVersion = 0;
};

}  // namespace platform::com
