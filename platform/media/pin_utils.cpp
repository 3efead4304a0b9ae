/*
 * Walks pins and media types through their enumerators and converts text between UTF-8 and UTF-16.
 * The enumeration helpers stop at the first failed or short fetch and return whatever they
 * gathered, so a filter or pin that refuses to enumerate yields an empty list rather than an
 * error. offeredTypes keeps only each type's major type and subtype, up to kMaxOfferedTypes, and
 * frees every type it reads through freeMediaType. The two converters never fail: malformed input
 * becomes U+FFFD.
 */
#include "pin_utils.h"

#include "runtime.h"

namespace platform::media {

std::vector<com::ComPtr<IPin>> pinsOf(IBaseFilter* filter, PIN_DIRECTION direction) {
  std::vector<com::ComPtr<IPin>> pins;
  com::ComPtr<IEnumPins> pinEnum;
  // A null filter, a failed EnumPins and a null enumerator all give an empty list.
  if (filter == nullptr || FAILED(filter->EnumPins(pinEnum.put())) || !pinEnum) return pins;
  com::ComPtr<IPin> pin;
  ULONG fetched = 0;
  // Anything but S_OK with exactly one pin fetched ends the walk; pins of the other direction, or
  // whose direction cannot be read, are left out.
  while (pinEnum->Next(1, pin.put(), &fetched) == S_OK && fetched == 1) {
    if (hasDirection(pin.get(), direction)) pins.push_back(pin);
  }
  return pins;
}

com::ComPtr<IPin> peerOf(IPin* pin) {
  com::ComPtr<IPin> peer;
  // Any code other than S_OK counts as unconnected, and the reset drops whatever the call may have
  // written.
  if (pin == nullptr || pin->ConnectedTo(peer.put()) != S_OK) peer.reset();
  return peer;
}

com::ComPtr<IBaseFilter> ownerOf(IPin* pin) {
  com::ComPtr<IBaseFilter> owner;
  PIN_INFO info{};
  // QueryPinInfo hands pFilter back with a reference already added (TestPin::QueryPinInfo does
  // so), which the result takes over.
  if (pin != nullptr && SUCCEEDED(pin->QueryPinInfo(&info))) owner.attach(info.pFilter);
  return owner;
}

bool hasDirection(IPin* pin, PIN_DIRECTION direction) {
  PIN_DIRECTION d{};
  return pin != nullptr && SUCCEEDED(pin->QueryDirection(&d)) && d == direction;
}

std::vector<com::PinMediaType> offeredTypes(IPin* pin) {
  std::vector<com::PinMediaType> types;
  com::ComPtr<IEnumMediaTypes> typeEnum;
  if (pin == nullptr || FAILED(pin->EnumMediaTypes(typeEnum.put())) || !typeEnum) return types;
  // The cap bounds the loop for a pin whose enumerator never runs dry.
  while (types.size() < kMaxOfferedTypes) {
    AM_MEDIA_TYPE* type = nullptr;
    ULONG fetched = 0;
    // S_FALSE, a short fetch or a null type all end the list.
    if (typeEnum->Next(1, &type, &fetched) != S_OK || fetched != 1 || type == nullptr) break;
    types.push_back({type->majortype, type->subtype});
    // Each type handed out belongs to the caller, so it is freed once its two GUIDs are copied.
    freeMediaType(type);
  }
  return types;
}

void freeMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return;
  // The format block and the structure are separate CoTaskMemAlloc blocks, so each is freed on its
  // own.
  if (type->pbFormat != nullptr) CoTaskMemFree(type->pbFormat);
  if (type->pUnk != nullptr) type->pUnk->Release();
  CoTaskMemFree(type);
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 || (c >> 4) == 0xE || (c >> 3) == 0x1E) {
      len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
      if (i + len <= text.size()) {
        // 0x7F >> len masks the lead byte's payload: 0x1F, 0x0F or 0x07. For C3 A9, 0x03 is
        // shifted by 6 and OR'd with 0x29, giving U+00E9.
        cp = c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
          const auto cc = static_cast<unsigned char>(text[i + k]);
          if ((cc >> 6) != 0x2) {
            cp = 0xFFFD;
            // The broken sequence yields one U+FFFD, and decoding resumes at the offending byte so
            // it is read again as a possible lead.
            len = k;
            break;
          }
          cp = (cp << 6) | (cc & 0x3F);
        }
      } else {
        // A sequence cut short by the end of the text becomes a single U+FFFD for all remaining
        // bytes.
        len = text.size() - i;
      }
    }
    i += len;
    // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD800+0x3D = D83D and 0xDC00+0x200 = DE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // Leads F5 to F7 can decode past 0x10FFFF, which becomes U+FFFD.
      out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate joins only with a low one directly after it: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = U+1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // Any lone surrogate, high or low, becomes U+FFFD.
      cp = 0xFFFD;
    }
    // Encoded in 1, 2, 3 or 4 bytes for code points below 0x80, 0x800, 0x10000 and above.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform::media
