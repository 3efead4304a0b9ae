// CursorpinSampler: the pointer capture filter's settings, its mouse and its
// pointer record. It samples the mouse and the settings into the record,
// writes the record as samples, answers IvzCursorpin and saves and loads the
// settings. Its owner (the filter, or a test) supplies IUnknown and the class
// id.
//
// Threads: every public method takes the filter lock (re-entrant); the pin
// takes its own lock before this one, never after.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "IvzCursorpin.h"
#include "persist_stream_base.h"
#include "PhraseItem.h"
#include "PointerRecord.h"
#include "zearray.h"

class MouseDevice;

class CursorpinSampler : public IvzCursorpin, public platform::com::PersistStreamBase {
 public:
  static constexpr std::uint32_t kMaxPhrases = 256;  // one per combination of eight buttons
  static constexpr std::uint32_t kDefaultPeriod = 30;
  static constexpr int kOwnSizeMax = 13542;  // saved fields, as reported (more phrases still save)
  static constexpr DWORD kSoftwareVersion = 1;

  // Takes the first attached mouse, if any.
  CursorpinSampler();
  virtual ~CursorpinSampler();
  CursorpinSampler(const CursorpinSampler&) = delete;
  CursorpinSampler& operator=(const CursorpinSampler&) = delete;

  std::recursive_mutex& filterLock() { return _lock; }
  bool hasMouse();
  void setRunning(bool running);
  bool isRunning();

  // Reads the mouse and applies the settings to the record; true when the
  // record holds changes not yet written.
  bool sample();
  // Writes a delta when running and `deltaAllowed`, else a full sample, into
  // `dest` (at least kFullSampleMaxSize bytes). True when it was full.
  bool writeSample(bool deltaAllowed, std::uint8_t* dest, std::uint32_t* length);

  // IvzCursorpin
  HRESULT getScreenSize(std::uint16_t* width, std::uint16_t* height) override;
  HRESULT getCursorpin(std::uint16_t* x, std::uint16_t* y) override;
  HRESULT getButtonStatus(std::uint16_t* buttons) override;
  HRESULT getWheelStatus(std::uint16_t* wheel) override;
  HRESULT getNormalizedCursorpin(float* x, float* y) override;
  HRESULT getOutputMinimumPeriod(std::uint32_t* ms) override;
  HRESULT setOutputMinimumPeriod(std::uint32_t ms) override;
  HRESULT getPointerShape(std::int16_t* shape) override;
  HRESULT setPointerShape(std::int16_t shape) override;
  HRESULT getPointerColor(std::uint8_t rgb[3]) override;
  HRESULT setPointerColor(const std::uint8_t rgb[3]) override;
  HRESULT getNormalizedOrigin(float* x, float* y) override;
  HRESULT setNormalizedOrigin(float x, float y) override;
  HRESULT getNormalizedSize(float* w, float* h) override;
  HRESULT setNormalizedSize(float w, float h) override;
  HRESULT getDrawLocusOn(bool* on) override;
  HRESULT setDrawLocusOn(bool on) override;
  HRESULT getLocusDrawButton(std::uint16_t* buttons) override;
  HRESULT setLocusDrawButton(std::uint16_t buttons) override;
  HRESULT getLocusEraseButton(std::uint16_t* buttons) override;
  HRESULT setLocusEraseButton(std::uint16_t buttons) override;
  HRESULT getLocusDrawPointerShape(std::int16_t* shape) override;
  HRESULT setLocusDrawPointerShape(std::int16_t shape) override;
  HRESULT getLocusDrawPointerColor(std::uint8_t rgb[3]) override;
  HRESULT setLocusDrawPointerColor(const std::uint8_t rgb[3]) override;
  HRESULT getLocusEdgingOn(bool* on) override;
  HRESULT setLocusEdgingOn(bool on) override;
  HRESULT getLocusBrokenLineOn(bool* on) override;
  HRESULT setLocusBrokenLineOn(bool on) override;
  HRESULT getLocusWidth(std::uint16_t* width) override;
  HRESULT setLocusWidth(std::uint16_t width) override;
  HRESULT getShowPhraseOn(bool* on) override;
  HRESULT setShowPhraseOn(bool on) override;
  HRESULT getNumPhrases(std::uint32_t* count) override;
  HRESULT setNumPhrases(std::uint32_t n) override;
  HRESULT addPhrase() override;
  HRESULT removePhrase(std::uint32_t i) override;
  HRESULT getPhrase(std::uint32_t i, char* buffer) override;
  HRESULT setPhrase(std::uint32_t i, const char* text) override;
  HRESULT getPhraseShowButton(std::uint32_t i, std::uint16_t* buttons) override;
  HRESULT setPhraseShowButton(std::uint32_t i, std::uint16_t buttons) override;
  HRESULT getPhraseShowPointerShape(std::uint32_t i, std::int16_t* shape) override;
  HRESULT setPhraseShowPointerShape(std::uint32_t i, std::int16_t shape) override;
  HRESULT getPhraseShowPointerColor(std::uint32_t i, std::uint8_t rgb[3]) override;
  HRESULT setPhraseShowPointerColor(std::uint32_t i, const std::uint8_t rgb[3]) override;
  HRESULT getUserData(std::uint8_t* buffer, std::uint32_t* length) override;
  HRESULT setUserData(const std::uint8_t* data, std::uint32_t length) override;

 protected:
  // PersistStreamBase: the settings after the version stamp. Loading applies
  // nothing unless every field read and lay within its limits.
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kOwnSizeMax; }
  DWORD GetSoftwareVersion() override { return kSoftwareVersion; }

 private:
  // The settings a filter saves; the phrases are kept apart.
  struct Settings {
    std::uint32_t period = kDefaultPeriod;
    std::int16_t shape = 0;
    std::uint8_t color[3] = {255, 255, 255};
    float originX = 0, originY = 0;
    float sizeW = 1, sizeH = 1;
    bool drawLocusOn = false;
    bool showPhraseOn = false;
    std::uint16_t locusDrawButton = 1;
    std::uint16_t locusEraseButton = 2;
    std::int16_t locusDrawShape = 0;
    std::uint8_t locusDrawColor[3] = {255, 255, 255};
    bool locusEdgingOn = false;
    bool locusBrokenLineOn = false;
    std::uint16_t locusWidth = 1;
    std::uint32_t userDataLength = 0;
    std::uint8_t userData[PointerRecord::kUserDataSize] = {};
  };

  // Runs f under the filter lock.
  template <class F>
  HRESULT locked(F f) {
    const std::lock_guard lock(_lock);
    f();
    return S_OK;
  }
  template <class T>
  HRESULT readSetting(T* out, const T& field) {
    const std::lock_guard lock(_lock);
    *out = field;
    return S_OK;
  }
  template <class T>
  HRESULT writeSetting(T& field, T value) {
    const std::lock_guard lock(_lock);
    field = value;
    return S_OK;
  }
  // Runs f on phrase i under the lock; nothing when i is out of range.
  template <class F>
  HRESULT withPhrase(std::uint32_t i, F f) {
    const std::lock_guard lock(_lock);
    if (i < _phrases.getSize()) f(_phrases[i]);
    return S_OK;
  }
  void setPhraseCount(std::uint32_t n);

  std::recursive_mutex _lock;  // the filter lock: guards everything below
  std::unique_ptr<MouseDevice> _mouse;  // null without a device
  bool _running = false;
  PointerRecord _record;
  Settings _settings;
  zeArray<PhraseItem> _phrases;
};
