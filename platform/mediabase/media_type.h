// CMediaType: an AM_MEDIA_TYPE that owns its format block (deep copies,
// frees on destruction), with the helpers filters build types with; and the
// free functions for bare AM_MEDIA_TYPEs, bitmap subtypes and DIB sizes.
#pragma once

#include "media_types.h"

// Frees the format block (and the unused pUnk) and clears both.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// Deep copy into `target` (whose old contents are not freed);
// E_OUTOFMEMORY leaves it without a format block.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A deep copy allocated with CoTaskMemAlloc; null on failure.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
// Frees what CreateMediaType (or an enumerator) gave; null is fine.
void DeleteMediaType(AM_MEDIA_TYPE* mt);

class CMediaType : public AM_MEDIA_TYPE {
 public:
  // An empty type: null GUIDs, fixed-size samples of 1 byte, no format.
  CMediaType();
  explicit CMediaType(const GUID* majorType);
  CMediaType(const AM_MEDIA_TYPE& mt);  // NOLINT: converts like a copy
  CMediaType(const CMediaType& other);
  CMediaType(CMediaType&& other) noexcept;
  CMediaType& operator=(const AM_MEDIA_TYPE& mt);
  CMediaType& operator=(const CMediaType& other);
  CMediaType& operator=(CMediaType&& other) noexcept;
  ~CMediaType();

  // Same major type, subtype, format type and format bytes (the sample
  // flags and size are not compared).
  bool operator==(const CMediaType& other) const;
  bool operator!=(const CMediaType& other) const { return !(*this == other); }

  // Deep copy; E_OUTOFMEMORY when the format block cannot be copied (the
  // type then has none).
  HRESULT Set(const AM_MEDIA_TYPE& mt);
  // Frees the format and returns to the empty type.
  void InitMediaType();

  bool IsValid() const { return !(majortype == GUID_NULL); }
  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* type) { majortype = *type; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* type) { formattype = *type; }

  bool IsFixedSize() const { return bFixedSizeSamples != FALSE; }
  bool IsTemporalCompressed() const { return bTemporalCompression != FALSE; }
  // The sample size of fixed-size samples, else 0.
  ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
  // A size of 0 makes samples variable-size.
  void SetSampleSize(ULONG size);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // Copies `length` bytes as the format block; false without memory.
  bool SetFormat(const BYTE* format, ULONG length);
  // A zeroed format block of `length` bytes replacing the old; null without memory.
  BYTE* AllocFormatBuffer(ULONG length);
  // Resizes the format block keeping its start (new bytes zero); null without memory.
  BYTE* ReallocFormatBuffer(ULONG length);
  void ResetFormatBuffer();

  // Whether any of the major type, subtype and format type is the null GUID.
  bool IsPartiallySpecified() const;
  // Whether this type fits `partial`: its null GUIDs match anything, and
  // with a format type given, the format must be equal too.
  bool MatchesPartial(const CMediaType* partial) const;
};

// The subtype a bitmap header stands for: BI_RGB by bit count (RGB1 to
// RGB32), BI_BITFIELDS by the three colour masks that follow the header
// (RGB555, RGB565, RGB32; other masks or none given: GUID_NULL), any other
// compression its FOURCC subtype. `masks` points at 3 DWORDs or is null.
GUID GetBitmapSubtype(const BITMAPINFOHEADER& header, const DWORD* masks);
// The same for a full video info (masks from its dwBitMasks).
GUID GetBitmapSubtype(const VIDEOINFO& info);

// Starts an output video info from an input type's format: zeroed, then the
// input header's bit count, resolution and colour counts, and its colour
// table (at most 256 entries, and only what the input block holds). The
// caller sets the size.
void InitVideoInfoFromInput(const AM_MEDIA_TYPE& in, VIDEOINFO* out);

// Bytes per row, rounded up to 32-bit words.
DWORD DIBWIDTHBYTES(const BITMAPINFOHEADER& header);
// Rows x row bytes for |biHeight| rows; saturates at 0xFFFFFFFF.
DWORD DIBSIZE(const BITMAPINFOHEADER& header);
