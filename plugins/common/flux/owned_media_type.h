// OwnedMediaType: a media type that owns its format block (allocated with
// CoTaskMemAlloc, so it can be handed to and taken from pins). pUnk is always null.
#pragma once

#include <cstdint>

#include "media_types.h"

class OwnedMediaType {
 public:
  OwnedMediaType() = default;
  OwnedMediaType(const OwnedMediaType& other) : OwnedMediaType() { assign(other.get()); }
  OwnedMediaType& operator=(const OwnedMediaType& other);
  ~OwnedMediaType();

  // Copies `mt` with its format block; false (and this type empty) when the
  // format block cannot be allocated.
  bool assign(const AM_MEDIA_TYPE& mt);
  // Copies the six plain members of `mt` and the format bytes given apart.
  bool assign(const AM_MEDIA_TYPE& mt, const uint8_t* format, uint32_t formatLength);
  // All-zero type without format block.
  void clear();
  // Major type GUID_NULL: nothing set yet.
  bool isEmpty() const { return _mt.majortype == GUID_NULL; }

  const AM_MEDIA_TYPE& get() const { return _mt; }
  AM_MEDIA_TYPE& get() { return _mt; }
  // Fills `out` with a deep copy the receiver frees (pin ConnectionMediaType).
  bool copyTo(AM_MEDIA_TYPE* out) const;

  // The media-type comparison filters use: major type, subtype, format type,
  // format length and format bytes.
  static bool equal(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);
  bool operator==(const OwnedMediaType& other) const { return equal(_mt, other._mt); }

 private:
  AM_MEDIA_TYPE _mt{};
};
