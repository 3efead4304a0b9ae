/*
 * Manages AM_MEDIA_TYPE values whose format block is allocated with CoTaskMemAlloc. Free functions
 * release, deep-copy, heap-allocate and delete bare types, and CMediaType wraps one type so that
 * copies duplicate the format bytes and destruction frees them. The replace paths (Set, move
 * assignment and InitMediaType) first release the old block through FreeMediaType, and the
 * format-buffer setters do the same through ResetFormatBuffer. The new contents then come from
 * CopyMediaType, a shallow copy or a fresh buffer. The remaining helpers compare GUIDs and format
 * bytes, derive a subtype from a bitmap header, seed an output VIDEOINFO from an input format, and
 * compute DIB row and image sizes in 64 bits clamped to a DWORD.
 */
#include "media_type.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "runtime.h"

void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat != nullptr) CoTaskMemFree(mt.pbFormat);
  // Clearing the pointers and size after releasing them lets FreeMediaType run twice on the same
  // type without freeing anything twice.
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (mt.pUnk != nullptr) mt.pUnk->Release();
  mt.pUnk = nullptr;
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (target == nullptr || source == nullptr) return E_POINTER;
  *target = *source;
  // The shallow copy brings the GUIDs and sample fields. The pointer fields are then cleared so
  // that target never shares source's block or pUnk, and an early return or failed allocation
  // leaves target with no format.
  target->pUnk = nullptr;
  target->pbFormat = nullptr;
  target->cbFormat = 0;
  // A zero size or a null block both count as no format, so target keeps cbFormat 0 and pbFormat
  // null.
  if (source->cbFormat == 0 || source->pbFormat == nullptr) return S_OK;
  target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
  if (target->pbFormat == nullptr) return E_OUTOFMEMORY;
  std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
  target->cbFormat = source->cbFormat;
  return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
  if (source == nullptr) return nullptr;
  // The struct itself comes from CoTaskMemAlloc so that DeleteMediaType can free it with
  // CoTaskMemFree.
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (mt == nullptr) return nullptr;
  // On failure only the struct is freed, because CopyMediaType leaves no format block behind.
  if (FAILED(CopyMediaType(mt, source))) {
    CoTaskMemFree(mt);
    return nullptr;
  }
  return mt;
}

void DeleteMediaType(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return;
  FreeMediaType(*mt);
  CoTaskMemFree(mt);
}

// AM_MEDIA_TYPE{} zeroes the fields first, because InitMediaType starts with FreeMediaType, which
// reads pbFormat and pUnk.
CMediaType::CMediaType() : AM_MEDIA_TYPE{} { InitMediaType(); }

CMediaType::CMediaType(const GUID* majorType) : CMediaType() { majortype = *majorType; }

// Starting zeroed means CopyMediaType's early exits still leave an empty, freeable type.
CMediaType::CMediaType(const AM_MEDIA_TYPE& mt) : AM_MEDIA_TYPE{} { CopyMediaType(this, &mt); }

CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} { CopyMediaType(this, &other); }

// Takes other's fields by shallow copy, then clears other's format pointer, size and pUnk so the
// block has one owner and other's destructor frees nothing.
CMediaType::CMediaType(CMediaType&& other) noexcept : AM_MEDIA_TYPE(other) {
  other.pbFormat = nullptr;
  other.cbFormat = 0;
  other.pUnk = nullptr;
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& mt) {
  Set(mt);
  return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
  Set(other);
  return *this;
}

CMediaType& CMediaType::operator=(CMediaType&& other) noexcept {
  if (this != &other) {
    // The old block is freed before the shallow copy overwrites pbFormat. The self check stops a
    // self-move from freeing the block it would then adopt.
    FreeMediaType(*this);
    static_cast<AM_MEDIA_TYPE&>(*this) = other;
    other.pbFormat = nullptr;
    other.cbFormat = 0;
    other.pUnk = nullptr;
  }
  return *this;
}

CMediaType::~CMediaType() { FreeMediaType(*this); }

bool CMediaType::operator==(const CMediaType& other) const {
  if (!(majortype == other.majortype) || !(subtype == other.subtype) || !(formattype == other.formattype) ||
      cbFormat != other.cbFormat)
    return false;
  // With equal sizes, memcmp over cbFormat bytes decides; a size of 0 counts as equal without
  // touching either pointer.
  return cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0;
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& mt) {
  // Self-assignment returns early because FreeMediaType would release the block before
  // CopyMediaType reads it.
  if (&mt == this) return S_OK;
  FreeMediaType(*this);
  return CopyMediaType(this, &mt);
}

void CMediaType::InitMediaType() {
  FreeMediaType(*this);
  // Resetting to AM_MEDIA_TYPE{} after the free also clears the GUIDs, temporal compression and
  // pUnk.
  static_cast<AM_MEDIA_TYPE&>(*this) = AM_MEDIA_TYPE{};
  bFixedSizeSamples = TRUE;
  lSampleSize = 1;
}

void CMediaType::SetSampleSize(ULONG size) {
  // Example: SetSampleSize(0) only clears bFixedSizeSamples and leaves lSampleSize unchanged, so
  // GetSampleSize then reports 0.
  if (size == 0) {
    SetVariableSize();
  } else {
    bFixedSizeSamples = TRUE;
    lSampleSize = size;
  }
}

bool CMediaType::SetFormat(const BYTE* format, ULONG length) {
  BYTE* block = AllocFormatBuffer(length);
  // A null block for length 0 is the expected empty format and counts as success; for any other
  // length it means the allocation failed. With format null, the zeroed block is kept.
  if (block == nullptr) return length == 0;
  if (format != nullptr) std::memcpy(block, format, length);
  return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  // The old block is released first, so even a failed allocation leaves the type with no format.
  ResetFormatBuffer();
  if (length == 0) return nullptr;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (block == nullptr) return nullptr;
  std::memset(block, 0, length);
  pbFormat = block;
  cbFormat = length;
  return block;
}

BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
  // The same size with an existing block returns that block unchanged.
  if (length == cbFormat && pbFormat != nullptr) return pbFormat;
  if (length == 0) {
    ResetFormatBuffer();
    return nullptr;
  }
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  // A failed allocation returns before anything is freed, so the old block and size stay.
  if (block == nullptr) return nullptr;
  std::memset(block, 0, length);
  // Copies min(length, cbFormat) bytes. Growing from 40 to 64 keeps 40 bytes and leaves 24 zero;
  // shrinking from 64 to 40 keeps the first 40.
  if (pbFormat != nullptr) std::memcpy(block, pbFormat, std::min(length, cbFormat));
  ResetFormatBuffer();
  pbFormat = block;
  cbFormat = length;
  return block;
}

void CMediaType::ResetFormatBuffer() {
  if (pbFormat != nullptr) CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
}

bool CMediaType::IsPartiallySpecified() const {
  return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const {
  // Each null GUID in partial is a wildcard; a set GUID must equal this type's.
  if (!(partial->majortype == GUID_NULL) && !(majortype == partial->majortype)) return false;
  if (!(partial->subtype == GUID_NULL) && !(subtype == partial->subtype)) return false;
  // Without a format type in partial, the format bytes are not checked at all.
  if (partial->formattype == GUID_NULL) return true;
  if (!(formattype == partial->formattype) || cbFormat != partial->cbFormat) return false;
  return cbFormat == 0 || std::memcmp(pbFormat, partial->pbFormat, cbFormat) == 0;
}

GUID GetBitmapSubtype(const BITMAPINFOHEADER& header, const DWORD* masks) {
  switch (header.biCompression) {
    case BI_RGB:
      switch (header.biBitCount) {
        case 1: return MEDIASUBTYPE_RGB1;
        case 4: return MEDIASUBTYPE_RGB4;
        case 8: return MEDIASUBTYPE_RGB8;
        // BI_RGB at 16 bits maps to RGB555 without looking at any masks.
        case 16: return MEDIASUBTYPE_RGB555;
        case 24: return MEDIASUBTYPE_RGB24;
        case 32: return MEDIASUBTYPE_RGB32;
        default: return GUID_NULL;
      }
    case BI_BITFIELDS: {
      // Without masks the BI_BITFIELDS case cannot be resolved, so it gives GUID_NULL, as does any
      // bit count or mask triple not listed below.
      if (masks == nullptr) return GUID_NULL;
      if (header.biBitCount == 16) {
        if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) return MEDIASUBTYPE_RGB555;
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) return MEDIASUBTYPE_RGB565;
      } else if (header.biBitCount == 32) {
        if (masks[0] == 0xFF0000 && masks[1] == 0x00FF00 && masks[2] == 0x0000FF) return MEDIASUBTYPE_RGB32;
      }
      return GUID_NULL;
    }
    default:
      // Any other compression value is taken as a FOURCC code and turned into its subtype GUID.
      return platform::media::fourCCGuid(header.biCompression);
  }
}

GUID GetBitmapSubtype(const VIDEOINFO& info) { return GetBitmapSubtype(info.bmiHeader, info.dwBitMasks); }

void InitVideoInfoFromInput(const AM_MEDIA_TYPE& in, VIDEOINFO* vi) {
  // The whole output is zeroed, so width, height, compression, image size and the rectangles stay
  // 0 for the caller to fill.
  std::memset(vi, 0, sizeof(VIDEOINFO));
  BITMAPINFOHEADER inHeader{};
  // The input header is read only when the block holds a full VIDEOINFOHEADER; otherwise inHeader
  // stays zero and so do the fields copied from it. memcpy avoids relying on the block's
  // alignment.
  if (in.pbFormat != nullptr && in.cbFormat >= sizeof(VIDEOINFOHEADER))
    std::memcpy(&inHeader, in.pbFormat + offsetof(VIDEOINFOHEADER, bmiHeader), sizeof inHeader);
  BITMAPINFOHEADER& h = vi->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biBitCount = inHeader.biBitCount;
  h.biXPelsPerMeter = inHeader.biXPelsPerMeter;
  h.biYPelsPerMeter = inHeader.biYPelsPerMeter;
  h.biClrUsed = inHeader.biClrUsed;
  h.biClrImportant = inHeader.biClrImportant;
  const std::size_t tableOffset = sizeof(VIDEOINFOHEADER);
  // available counts the whole RGBQUADs after the header. Example: cbFormat of
  // sizeof(VIDEOINFOHEADER) + 40 gives 10 entries, so with biClrUsed 256, colours is 10 unless
  // iPALETTE_COLORS is smaller.
  const std::size_t available = in.cbFormat > tableOffset ? (in.cbFormat - tableOffset) / sizeof(RGBQUAD) : 0;
  const std::size_t colours = std::min<std::size_t>({h.biClrUsed, iPALETTE_COLORS, available});
  if (colours > 0) std::memcpy(vi->bmiColors, in.pbFormat + tableOffset, colours * sizeof(RGBQUAD));
}

DWORD DIBWIDTHBYTES(const BITMAPINFOHEADER& header) {
  // The width's absolute value is multiplied in 64 bits, so neither a negative width nor a large
  // product overflows. Example: width 641 at 24 bits is 15384 bits, and (15384 + 31) / 32 * 4 =
  // 1924 bytes per row.
  const std::uint64_t bits = std::uint64_t(std::llabs(header.biWidth)) * header.biBitCount;
  const std::uint64_t bytes = (bits + 31) / 32 * 4;
  return static_cast<DWORD>(std::min<std::uint64_t>(bytes, std::numeric_limits<DWORD>::max()));
}

DWORD DIBSIZE(const BITMAPINFOHEADER& header) {
  // A negative (top-down) biHeight counts as its absolute value, and the 64-bit product is clamped
  // to the DWORD maximum.
  const std::uint64_t size = std::uint64_t(DIBWIDTHBYTES(header)) * std::uint64_t(std::llabs(header.biHeight));
  return static_cast<DWORD>(std::min<std::uint64_t>(size, std::numeric_limits<DWORD>::max()));
}
