// The pointer capture filter's control interface and class ids, for the
// filter wrappers and the property pages.
//
// Every method returns S_OK and passes results through its out-parameters; an
// index at or beyond the phrase count is ignored. Colours are 3 bytes r, g, b.
// Threads: any; every method runs under the filter's lock.
#pragma once

#include <cstdint>

#include "unknown.h"

inline constexpr CLSID CLSID_Cursorpin = platform::com::guid("{F7B72700-6DD6-4BC2-B9BB-6A75485F8F31}");
inline constexpr CLSID CLSID_CursorpinProp = platform::com::guid("{2AC82B1E-1989-4FA6-BC2C-67592E942B56}");
inline constexpr CLSID CLSID_CursorpinExtProp = platform::com::guid("{AD844C85-76C4-4540-888A-52003893B4B7}");
inline constexpr CLSID CLSID_CursorpinUserDataProp = platform::com::guid("{00A51F95-3B51-4AD9-B0B1-05156ABD98B6}");
inline constexpr IID IID_IvzCursorpin = platform::com::guid("{59A4C998-6993-4A9F-8EB8-A76ED66B1E26}");

class IvzCursorpin : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzCursorpin;

  // The current pointer record (what the filter sampled last).
  virtual HRESULT getScreenSize(std::uint16_t* width, std::uint16_t* height) = 0;
  virtual HRESULT getCursorpin(std::uint16_t* x, std::uint16_t* y) = 0;
  virtual HRESULT getButtonStatus(std::uint16_t* buttons) = 0;
  virtual HRESULT getWheelStatus(std::uint16_t* wheel) = 0;
  virtual HRESULT getNormalizedCursorpin(float* x, float* y) = 0;

  // Sleep between two samplings in ms, kept within 1 to 100.
  virtual HRESULT getOutputMinimumPeriod(std::uint32_t* ms) = 0;
  virtual HRESULT setOutputMinimumPeriod(std::uint32_t ms) = 0;
  virtual HRESULT getPointerShape(std::int16_t* shape) = 0;
  virtual HRESULT setPointerShape(std::int16_t shape) = 0;
  virtual HRESULT getPointerColor(std::uint8_t rgb[3]) = 0;
  virtual HRESULT setPointerColor(const std::uint8_t rgb[3]) = 0;
  virtual HRESULT getNormalizedOrigin(float* x, float* y) = 0;
  virtual HRESULT setNormalizedOrigin(float x, float y) = 0;
  virtual HRESULT getNormalizedSize(float* w, float* h) = 0;
  virtual HRESULT setNormalizedSize(float w, float h) = 0;

  virtual HRESULT getDrawLocusOn(bool* on) = 0;
  virtual HRESULT setDrawLocusOn(bool on) = 0;
  virtual HRESULT getLocusDrawButton(std::uint16_t* buttons) = 0;
  virtual HRESULT setLocusDrawButton(std::uint16_t buttons) = 0;
  virtual HRESULT getLocusEraseButton(std::uint16_t* buttons) = 0;
  virtual HRESULT setLocusEraseButton(std::uint16_t buttons) = 0;
  virtual HRESULT getLocusDrawPointerShape(std::int16_t* shape) = 0;
  virtual HRESULT setLocusDrawPointerShape(std::int16_t shape) = 0;
  virtual HRESULT getLocusDrawPointerColor(std::uint8_t rgb[3]) = 0;
  virtual HRESULT setLocusDrawPointerColor(const std::uint8_t rgb[3]) = 0;
  virtual HRESULT getLocusEdgingOn(bool* on) = 0;
  virtual HRESULT setLocusEdgingOn(bool on) = 0;
  virtual HRESULT getLocusBrokenLineOn(bool* on) = 0;
  virtual HRESULT setLocusBrokenLineOn(bool on) = 0;
  // Pixels, at most 10.
  virtual HRESULT getLocusWidth(std::uint16_t* width) = 0;
  virtual HRESULT setLocusWidth(std::uint16_t width) = 0;

  virtual HRESULT getShowPhraseOn(bool* on) = 0;
  virtual HRESULT setShowPhraseOn(bool on) = 0;
  virtual HRESULT getNumPhrases(std::uint32_t* count) = 0;
  // Shows n phrases (at most 256): new ones, or those cut off before.
  virtual HRESULT setNumPhrases(std::uint32_t n) = 0;
  // Appends a new phrase unless the list holds 256.
  virtual HRESULT addPhrase() = 0;
  virtual HRESULT removePhrase(std::uint32_t i) = 0;
  // Copies the text with its terminator into `buffer` (128 bytes).
  virtual HRESULT getPhrase(std::uint32_t i, char* buffer) = 0;
  // Stores at most 127 characters; null empties the text.
  virtual HRESULT setPhrase(std::uint32_t i, const char* text) = 0;
  virtual HRESULT getPhraseShowButton(std::uint32_t i, std::uint16_t* buttons) = 0;
  virtual HRESULT setPhraseShowButton(std::uint32_t i, std::uint16_t buttons) = 0;
  virtual HRESULT getPhraseShowPointerShape(std::uint32_t i, std::int16_t* shape) = 0;
  virtual HRESULT setPhraseShowPointerShape(std::uint32_t i, std::int16_t shape) = 0;
  virtual HRESULT getPhraseShowPointerColor(std::uint32_t i, std::uint8_t rgb[3]) = 0;
  virtual HRESULT setPhraseShowPointerColor(std::uint32_t i, const std::uint8_t rgb[3]) = 0;

  // Copies the user data into `buffer` (256 bytes) and its length.
  virtual HRESULT getUserData(std::uint8_t* buffer, std::uint32_t* length) = 0;
  // Stores at most 256 bytes.
  virtual HRESULT setUserData(const std::uint8_t* data, std::uint32_t length) = 0;

 protected:
  ~IvzCursorpin() = default;
};
