/*
 * Keeps an AM_MEDIA_TYPE whose format block is its own CoTaskMemAlloc copy. Both assign overloads
 * copy only the six plain members plus the format bytes, so pUnk stays null. clear frees the block
 * and zeroes the struct, and copyTo hands out a fresh block that the receiver frees.
 */
#include "owned_media_type.h"

#include <cstring>

#include "runtime.h"

OwnedMediaType& OwnedMediaType::operator=(const OwnedMediaType& other) {
  if (this != &other) assign(other.get());
  return *this;
}

OwnedMediaType::~OwnedMediaType() { clear(); }

// A null pbFormat counts as length 0, whatever cbFormat says.
bool OwnedMediaType::assign(const AM_MEDIA_TYPE& mt) { return assign(mt, mt.pbFormat, mt.pbFormat ? mt.cbFormat : 0); }

bool OwnedMediaType::assign(const AM_MEDIA_TYPE& given, const uint8_t* format, uint32_t formatLength) {
  // The copy is taken before clear() zeroes _mt, because `given` may be _mt itself.
  const AM_MEDIA_TYPE mt = given;  // `given` may be this type itself
  BYTE* block = nullptr;
  if (formatLength > 0) {
    block = static_cast<BYTE*>(CoTaskMemAlloc(formatLength));
    // On allocation failure the type is left empty, not unchanged.
    if (block == nullptr) {
      clear();
      return false;
    }
    std::memcpy(block, format, formatLength);
  }
  // The new block is copied before clear() runs, so the old format may be the source.
  clear();
  _mt.majortype = mt.majortype;
  _mt.subtype = mt.subtype;
  _mt.bFixedSizeSamples = mt.bFixedSizeSamples;
  _mt.bTemporalCompression = mt.bTemporalCompression;
  _mt.lSampleSize = mt.lSampleSize;
  _mt.formattype = mt.formattype;
  _mt.cbFormat = formatLength;
  _mt.pbFormat = block;
  return true;
}

void OwnedMediaType::clear() {
  // A zero-length format is never allocated, so it is not freed.
  if (_mt.pbFormat != nullptr && _mt.cbFormat != 0) CoTaskMemFree(_mt.pbFormat);
  std::memset(&_mt, 0, sizeof _mt);
}

bool OwnedMediaType::copyTo(AM_MEDIA_TYPE* out) const {
  if (out == nullptr) return false;
  *out = _mt;
  // The pointers are reset after the struct copy, so `out` never shares this object's block, even
  // on failure.
  out->pUnk = nullptr;
  out->pbFormat = nullptr;
  if (_mt.cbFormat == 0) return true;
  out->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(_mt.cbFormat));
  if (out->pbFormat == nullptr) {
    // On failure `out` keeps its GUIDs and plain members but has no format.
    out->cbFormat = 0;
    return false;
  }
  std::memcpy(out->pbFormat, _mt.pbFormat, _mt.cbFormat);
  return true;
}

bool OwnedMediaType::equal(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  if (!(a.majortype == b.majortype) || !(a.subtype == b.subtype) || !(a.formattype == b.formattype)) return false;
  if (a.cbFormat != b.cbFormat) return false;
  if (a.cbFormat == 0) return true;
  // With equal non-zero lengths, a null block equals only another null block.
  if (a.pbFormat == nullptr || b.pbFormat == nullptr) return a.pbFormat == b.pbFormat;
  return std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}
