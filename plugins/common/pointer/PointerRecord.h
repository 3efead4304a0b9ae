// PointerRecord: the state of one participant's pointer, and its wire form
// (a PointerSample) inside the media samples of the pointer stream.
//
// Writer side: the setters store a value and set its change bit only when the
// value really changes; writeFull / writeDelta serialise the state (all fields,
// or the changed ones) and clear the change mask.
// Reader side: parse applies one received sample, which is untrusted input; it
// never reads past the sample nor writes past its own buffers, applies no
// truncated field and stops at the first malformed one.
//
// Wire form: a run of fields, each a u16 tag (PointerFieldEnum) and its value,
// in ascending tag order, little-endian, unpadded; no header, no count.
//
// Threads: the record takes no lock; its owner serialises every call.
#pragma once

#include <cstdint>
#include <memory>

#include "guid.h"

class zeInputByteStream;
class zeOutputByteStream;

// Media subtype of the pointer stream (major type MEDIATYPE_Stream, FORMAT_None).
inline constexpr GUID MEDIASUBTYPE_PointerRecord =
    platform::com::guid("{F7195551-5EAF-44C0-89A4-BB0F3FBD7294}");

// The tag of each field in a sample, and with the same value its change bit.
enum PointerFieldEnum : std::uint16_t {
  PointerFieldShape = 0x0001,               // i16
  PointerFieldColor = 0x0002,               // 3 bytes r, g, b
  PointerFieldScreenSize = 0x0004,          // u16 width, u16 height
  PointerFieldPosition = 0x0008,            // u16 x, u16 y
  PointerFieldButtons = 0x0010,             // u16
  PointerFieldWheel = 0x0020,               // u16
  PointerFieldStatus = 0x0040,              // u16 PointerStatusBits
  PointerFieldText = 0x0080,                // u32 n with the zero byte, n bytes
  PointerFieldNormalizedOrigin = 0x0100,    // f32 x, f32 y
  PointerFieldNormalizedSize = 0x0200,      // f32 w, f32 h
  PointerFieldNormalizedPosition = 0x0400,  // f32 x, f32 y
  PointerFieldUserData = 0x0800,            // u32 n (0 to 256), n bytes
};

// Bits of the status word.
enum PointerStatusBits : std::uint16_t {
  PointerStatusLocusOn = 0x0001,
  PointerStatusPhraseOn = 0x0002,
  PointerStatusDrawing = 0x0004,
  PointerStatusErasing = 0x0008,
  PointerStatusPhraseMatched = 0x0010,
  PointerStatusEdging = 0x0100,
  PointerStatusBrokenLine = 0x0200,
  PointerStatusWidthMask = 0xF000,  // locus width in pixels, 0 to 10
};
inline constexpr int kPointerStatusWidthShift = 12;

// Pointer shapes 0 to 5 are drawn; higher values are bitmaps of the receiver;
// None marks a pointer drawn without a shape (its phrase and locus still are).
enum PointerShapeEnum : std::int16_t {
  PointerShapeStandard = 0,
  PointerShapeArrow = 1,
  PointerShapeCircle = 2,
  PointerShapeSquare = 3,
  PointerShapeCrosshair = 4,
  PointerShapeStar = 5,
  PointerShapeNone = 12345,
};

class PointerRecord {
 public:
  static constexpr std::uint32_t kTextSize = 128;      // with the terminator
  static constexpr std::uint32_t kUserDataSize = 256;
  static constexpr std::uint32_t kFullSampleMinSize = 76;   // empty text, no user data
  static constexpr std::uint32_t kFullSampleMaxSize = 459;  // 127 characters, 256 bytes

  // Every field and the change mask zero.
  PointerRecord();
  ~PointerRecord();
  PointerRecord(const PointerRecord&) = delete;
  PointerRecord& operator=(const PointerRecord&) = delete;

  // Bits of PointerFieldEnum that changed since the last write or parse.
  std::uint16_t getChangeMask() const { return _changeMask; }

  void setPointerShape(std::int16_t shape);
  std::int16_t getPointerShape() const { return _shape; }
  void setPointerColor(const std::uint8_t rgb[3]);
  void getPointerColor(std::uint8_t rgb[3]) const;
  void setScreenSize(std::uint16_t width, std::uint16_t height);
  void getScreenSize(std::uint16_t* width, std::uint16_t* height) const;
  void setPosition(std::uint16_t x, std::uint16_t y);
  void getPosition(std::uint16_t* x, std::uint16_t* y) const;
  void setButtons(std::uint16_t buttons);
  std::uint16_t getButtons() const { return _buttons; }
  void setWheel(std::uint16_t wheel);
  std::uint16_t getWheel() const { return _wheel; }

  // Stores the first 127 characters when `text` differs from the stored text;
  // null changes nothing.
  void setText(const char* text);
  // The stored text, always terminated.
  const char* getText() const { return _text; }

  void setNormalizedOrigin(float x, float y);
  void getNormalizedOrigin(float* x, float* y) const;
  void setNormalizedSize(float w, float h);
  void getNormalizedSize(float* w, float* h) const;
  void setNormalizedPosition(float x, float y);
  // The position the video plug-ins place their effects at (see pointer_pixels.h
  // to turn it into pixels).
  void getNormalizedPosition(float* x, float* y) const;
  // Whether a normalised position was ever set or received: until then the
  // record holds 0, 0 for a position nobody gave.
  bool hasNormalizedPosition() const { return _hasNormalizedPosition; }

  // Stores at most 256 bytes; null data stores none.
  void setUserData(const std::uint8_t* data, std::uint32_t length);
  const std::uint8_t* getUserData() const { return _userData; }
  std::uint32_t getUserDataLength() const { return _userDataLength; }

  // Status word bits; each sets the status change bit only when its bit changes.
  void setLocusOn(bool on) { setStatusBits(PointerStatusLocusOn, on ? PointerStatusLocusOn : 0); }
  void setPhraseOn(bool on) { setStatusBits(PointerStatusPhraseOn, on ? PointerStatusPhraseOn : 0); }
  void setDrawing(bool on) { setStatusBits(PointerStatusDrawing, on ? PointerStatusDrawing : 0); }
  void setErasing(bool on) { setStatusBits(PointerStatusErasing, on ? PointerStatusErasing : 0); }
  void setPhraseMatched(bool on) { setStatusBits(PointerStatusPhraseMatched, on ? PointerStatusPhraseMatched : 0); }
  void setEdging(bool on) { setStatusBits(PointerStatusEdging, on ? PointerStatusEdging : 0); }
  void setBrokenLine(bool on) { setStatusBits(PointerStatusBrokenLine, on ? PointerStatusBrokenLine : 0); }
  // Width in pixels in bits 12 to 15 (the low four bits of `width`).
  void setLocusWidth(std::uint16_t width);
  std::uint16_t getStatus() const { return _status; }

  // A sample of every field (a sync point) or of the changed fields; both
  // clear the change mask. The buffer stays valid until the next write or the
  // record's destruction.
  void writeFull(const std::uint8_t** buffer, std::uint32_t* length);
  void writeDelta(const std::uint8_t** buffer, std::uint32_t* length);

  // Applies one received sample on top of the current state; afterwards the
  // change mask names the fields whose values changed. False when the sample
  // was malformed: parsing stopped at that field, earlier fields stay applied.
  bool parse(const std::uint8_t* data, std::uint32_t length);

 private:
  void setStatusBits(std::uint16_t mask, std::uint16_t bits);
  void write(std::uint16_t fields, const std::uint8_t** buffer, std::uint32_t* length);
  // Reads and applies one field; false when it is malformed or truncated.
  bool parseField(std::uint16_t tag);

  std::uint16_t _changeMask = 0;
  std::int16_t _shape = 0;
  std::uint8_t _color[3] = {0, 0, 0};
  std::uint16_t _screenWidth = 0;
  std::uint16_t _screenHeight = 0;
  std::uint16_t _x = 0;
  std::uint16_t _y = 0;
  std::uint16_t _buttons = 0;
  std::uint16_t _wheel = 0;
  std::uint16_t _status = 0;
  char _text[kTextSize] = {};  // always terminated
  float _originX = 0, _originY = 0;
  float _sizeW = 0, _sizeH = 0;
  float _normX = 0, _normY = 0;
  bool _hasNormalizedPosition = false;
  std::uint32_t _userDataLength = 0;  // 0 to 256
  std::uint8_t _userData[kUserDataSize] = {};
  std::unique_ptr<zeOutputByteStream> _out;
  std::unique_ptr<zeInputByteStream> _in;
};
