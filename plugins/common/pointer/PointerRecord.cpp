/*
 * Implements the pointer record and its wire form. Each setter compares the new value with the
 * stored one and sets that field's bit in _changeMask only when the value really changes.
 * writeFull and writeDelta hand either every bit or the change mask to write, which emits the
 * chosen fields in ascending tag order into the one output stream and then clears the mask. parse
 * clears the mask, walks the sample tag by tag through parseField and applies each field through
 * the same setters, so afterwards the mask names the fields the sample changed. Floats travel as
 * their raw 32-bit patterns.
 */
#include "PointerRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zeinputbytestream.h"
#include "zeoutputbytestream.h"

namespace {

// The twelve tag bits 0x0001 to 0x0800, one for each PointerFieldEnum value, so writing with this
// mask emits every field.
constexpr std::uint16_t kAllFields = 0x0FFF;

// Sends the float's bit pattern as a 32-bit integer, so 0.5f goes out as 0x3F000000, which is the
// bytes 00 00 00 3F little-endian.
void writeFloat(zeOutputByteStream& out, float v) { out.writeInt(std::bit_cast<int>(v)); }

// Leaves *v untouched when fewer than four bytes remain, so a truncated float pair never reaches a
// setter.
bool readFloat(zeInputByteStream& in, float* v) {
  unsigned int bits = 0;
  if (!in.readInt(&bits)) return false;
  *v = std::bit_cast<float>(bits);
  return true;
}

}  // namespace

PointerRecord::PointerRecord()
    : _out(std::make_unique<zeOutputByteStream>()), _in(std::make_unique<zeInputByteStream>()) {}

PointerRecord::~PointerRecord() = default;

void PointerRecord::setPointerShape(std::int16_t shape) {
  // Equal values return early, so repeating a value sets no change bit and adds nothing to the
  // next delta.
  if (shape == _shape) return;
  _shape = shape;
  _changeMask |= PointerFieldShape;
}

void PointerRecord::setPointerColor(const std::uint8_t rgb[3]) {
  // All three bytes take part in the comparison, so a change in any one channel marks the colour.
  if (std::memcmp(rgb, _color, 3) == 0) return;
  std::memcpy(_color, rgb, 3);
  _changeMask |= PointerFieldColor;
}

void PointerRecord::getPointerColor(std::uint8_t rgb[3]) const { std::memcpy(rgb, _color, 3); }

void PointerRecord::setScreenSize(std::uint16_t width, std::uint16_t height) {
  if (width == _screenWidth && height == _screenHeight) return;
  _screenWidth = width;
  _screenHeight = height;
  _changeMask |= PointerFieldScreenSize;
}

void PointerRecord::getScreenSize(std::uint16_t* width, std::uint16_t* height) const {
  *width = _screenWidth;
  *height = _screenHeight;
}

void PointerRecord::setPosition(std::uint16_t x, std::uint16_t y) {
  if (x == _x && y == _y) return;
  _x = x;
  _y = y;
  _changeMask |= PointerFieldPosition;
}

void PointerRecord::getPosition(std::uint16_t* x, std::uint16_t* y) const {
  *x = _x;
  *y = _y;
}

void PointerRecord::setButtons(std::uint16_t buttons) {
  if (buttons == _buttons) return;
  _buttons = buttons;
  _changeMask |= PointerFieldButtons;
}

void PointerRecord::setWheel(std::uint16_t wheel) {
  if (wheel == _wheel) return;
  _wheel = wheel;
  _changeMask |= PointerFieldWheel;
}

void PointerRecord::setText(const char* text) {
  // The comparison is with the stored copy, which is cut to 127 characters. A longer text
  // therefore never compares equal and marks a change every time it is set.
  if (text == nullptr || std::strcmp(text, _text) == 0) return;
  // Copies at most 127 bytes, then zeroes the rest of the buffer. This writes the terminator and
  // also clears the tail of any longer earlier text.
  const std::size_t n = strnlen(text, kTextSize - 1);
  std::memcpy(_text, text, n);
  std::memset(_text + n, 0, kTextSize - n);
  _changeMask |= PointerFieldText;
}

void PointerRecord::setNormalizedOrigin(float x, float y) {
  // NaN never compares equal, so a NaN coordinate marks the field on every call.
  if (x == _originX && y == _originY) return;
  _originX = x;
  _originY = y;
  _changeMask |= PointerFieldNormalizedOrigin;
}

void PointerRecord::getNormalizedOrigin(float* x, float* y) const {
  *x = _originX;
  *y = _originY;
}

void PointerRecord::setNormalizedSize(float w, float h) {
  if (w == _sizeW && h == _sizeH) return;
  _sizeW = w;
  _sizeH = h;
  _changeMask |= PointerFieldNormalizedSize;
}

void PointerRecord::getNormalizedSize(float* w, float* h) const {
  *w = _sizeW;
  *h = _sizeH;
}

void PointerRecord::setNormalizedPosition(float x, float y) {
  // The flag is set before the equality test, so receiving 0, 0 on a fresh record counts as a
  // known position even though no change bit is set.
  _hasNormalizedPosition = true;
  if (x == _normX && y == _normY) return;
  _normX = x;
  _normY = y;
  _changeMask |= PointerFieldNormalizedPosition;
}

void PointerRecord::getNormalizedPosition(float* x, float* y) const {
  *x = _normX;
  *y = _normY;
}

void PointerRecord::setUserData(const std::uint8_t* data, std::uint32_t length) {
  // Null data is treated as empty, whatever length is passed.
  if (data == nullptr) length = 0;
  // The comparison uses the length before clipping, so 300 bytes against a stored 256 never match
  // and mark a change on every call.
  if (length == _userDataLength && (length == 0 || std::memcmp(data, _userData, length) == 0)) return;
  length = std::min(length, kUserDataSize);
  _userDataLength = length;
  if (length != 0) std::memcpy(_userData, data, length);
  _changeMask |= PointerFieldUserData;
}

void PointerRecord::setStatusBits(std::uint16_t mask, std::uint16_t bits) {
  // Replaces only the bits in mask. For example, with status 0x0005 and setLocusWidth(3), the mask
  // 0xF000 and the bits 0x3000 give 0x3005.
  const auto status = static_cast<std::uint16_t>((_status & ~mask) | (bits & mask));
  if (status == _status) return;
  _status = status;
  _changeMask |= PointerFieldStatus;
}

void PointerRecord::setLocusWidth(std::uint16_t width) {
  // The shift happens in 16 bits and setStatusBits keeps only the bits under 0xF000, so only the
  // low four bits of width survive. Width 10 gives 0xA000.
  setStatusBits(PointerStatusWidthMask, static_cast<std::uint16_t>(width << kPointerStatusWidthShift));
}

void PointerRecord::writeFull(const std::uint8_t** buffer, std::uint32_t* length) {
  // Sends every field as a sync point and still clears the change mask.
  write(kAllFields, buffer, length);
}

void PointerRecord::writeDelta(const std::uint8_t** buffer, std::uint32_t* length) {
  write(_changeMask, buffer, length);
}

void PointerRecord::write(std::uint16_t fields, const std::uint8_t** buffer, std::uint32_t* length) {
  zeOutputByteStream& out = *_out;
  // The one stream is reused for each write, which is why a returned buffer lasts only until the
  // next write.
  out.reset();
  // The tag doubles from 0x0001 up to 0x0800; the next shift gives 0x1000 and ends the loop. This
  // order is what gives the wire form its ascending tags.
  for (std::uint16_t tag = PointerFieldShape; tag <= PointerFieldUserData; tag = static_cast<std::uint16_t>(tag << 1)) {
    if ((fields & tag) == 0) continue;
    out.writeShort(tag);
    switch (static_cast<PointerFieldEnum>(tag)) {
      case PointerFieldShape: out.writeShort(_shape); break;
      case PointerFieldColor: out.writeBytes(_color, 3); break;
      case PointerFieldScreenSize:
        out.writeShort(_screenWidth);
        out.writeShort(_screenHeight);
        break;
      case PointerFieldPosition:
        out.writeShort(_x);
        out.writeShort(_y);
        break;
      case PointerFieldButtons: out.writeShort(_buttons); break;
      case PointerFieldWheel: out.writeShort(_wheel); break;
      case PointerFieldStatus: out.writeShort(_status); break;
      case PointerFieldText: {
        // The length counts the terminator, so an empty text is sent as n = 1 followed by one zero
        // byte.
        const auto n = static_cast<std::uint32_t>(std::strlen(_text) + 1);
        out.writeInt(static_cast<int>(n));
        out.writeBytes(_text, n);
        break;
      }
      case PointerFieldNormalizedOrigin:
        writeFloat(out, _originX);
        writeFloat(out, _originY);
        break;
      case PointerFieldNormalizedSize:
        writeFloat(out, _sizeW);
        writeFloat(out, _sizeH);
        break;
      case PointerFieldNormalizedPosition:
        writeFloat(out, _normX);
        writeFloat(out, _normY);
        break;
      case PointerFieldUserData:
        out.writeInt(static_cast<int>(_userDataLength));
        out.writeBytes(_userData, _userDataLength);
        break;
    }
  }
  // Cleared once the selected fields are in the stream, whether or not they came from the mask.
  _changeMask = 0;
  const char* data = nullptr;
  out.getBuffer(&data, length);
  *buffer = reinterpret_cast<const std::uint8_t*>(data);
}

bool PointerRecord::parse(const std::uint8_t* data, std::uint32_t length) {
  // Reset first, so afterwards the mask reflects only this sample, and an empty sample leaves it
  // zero.
  _changeMask = 0;
  _in->setBuffer(data, length);
  while (_in->getRemaining() != 0) {
    unsigned short tag = 0;
    if (!_in->readShort(&tag)) return false;  // a lone byte after the last field
    if (!parseField(tag)) return false;
  }
  return true;
}

bool PointerRecord::parseField(std::uint16_t tag) {
  zeInputByteStream& in = *_in;
  switch (tag) {
    case PointerFieldShape: case PointerFieldButtons: case PointerFieldWheel: case PointerFieldStatus: {
      unsigned short v = 0;
      if (!in.readShort(&v)) return false;
      if (tag == PointerFieldShape) setPointerShape(static_cast<std::int16_t>(v));
      else if (tag == PointerFieldButtons) setButtons(v);
      else if (tag == PointerFieldWheel) setWheel(v);
      else if (v != _status) {
        _status = v;
        _changeMask |= PointerFieldStatus;
      }
      return true;
    }
    case PointerFieldScreenSize: case PointerFieldPosition: {
      unsigned short a = 0, b = 0;
      if (!in.readShort(&a) || !in.readShort(&b)) return false;
      if (tag == PointerFieldScreenSize) setScreenSize(a, b);
      else setPosition(a, b);
      return true;
    }
    case PointerFieldColor: {
      std::uint8_t rgb[3];
      if (!in.read(rgb, 3)) return false;
      setPointerColor(rgb);
      return true;
    }
    case PointerFieldText: {
      unsigned int n = 0;
      // A length over 128 is rejected before any byte is read, so even 0xFFFFFFFF never reaches
      // read or the stack buffer.
      if (!in.readInt(&n) || n > kTextSize) return false;
      // Zero-initialised, so a short text that arrives without its zero byte, such as 3 bytes
      // "ccc", still ends in a zero.
      char text[kTextSize] = {};
      if (!in.read(text, n)) return false;
      text[kTextSize - 1] = '\0';  // a text without its zero byte ends at 127 characters
      // setText copies up to the first zero byte, so a zero inside the received bytes cuts the
      // text there: "x\0y\0" stores "x".
      setText(text);
      return true;
    }
    case PointerFieldNormalizedOrigin: case PointerFieldNormalizedSize: case PointerFieldNormalizedPosition: {
      float a = 0, b = 0;
      if (!readFloat(in, &a) || !readFloat(in, &b)) return false;
      if (tag == PointerFieldNormalizedOrigin) setNormalizedOrigin(a, b);
      else if (tag == PointerFieldNormalizedSize) setNormalizedSize(a, b);
      else setNormalizedPosition(a, b);
      return true;
    }
    case PointerFieldUserData: {
      unsigned int n = 0;
      // The same bound as for text: a length over 256 fails before anything is read.
      if (!in.readInt(&n) || n > kUserDataSize) return false;
      std::uint8_t bytes[kUserDataSize];
      if (!in.read(bytes, n)) return false;
      setUserData(bytes, n);
      return true;
    }
    default:
      return true;  // an unknown tag is skipped as its two bytes
  }
}
