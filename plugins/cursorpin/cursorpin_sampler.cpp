/*
 * Holds the pointer capture filter's settings, phrase list and current pointer record behind one
 * recursive lock, and turns each mouse poll into a new record. The constructor starts InputSystem
 * and takes the first attached mouse; the destructor drops the mouse before releasing InputSystem.
 * The pacer calls sample() to refresh the record and learn whether anything changed, then
 * writeSample() to serialise it as full or delta. The IvzCursorpin getters read the record or the
 * settings, setters change settings for the next sampling, and WriteToStream and ReadFromStream
 * persist settings, phrases and user data in one fixed field order.
 */
#include "cursorpin_sampler.h"

#include <algorithm>
#include <cstring>

#include "InputSystem.h"
#include "MouseDevice.h"
#include "MouseDeviceList.h"
#include "pointer_pixels.h"
#include "stream_io.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The inclusive period range, applied both by the setter and on load.
constexpr std::uint32_t kMinPeriod = 1;
constexpr std::uint32_t kMaxPeriod = 100;
constexpr std::uint16_t kMaxLocusWidth = 10;
// The phrase array starts with room for 16 entries and grows by 16.
constexpr std::uint32_t kPhraseGrowBy = 16;

void copyColor(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 3); }

// Stores at most 127 characters and a zero byte; null stores the empty text.
void storeText(char (&to)[PhraseItem::kTextSize], const char* text) {
  // strnlen stops at 127, so a 200-character text keeps its first 127; the rest of the buffer is
  // zeroed, so saved bytes carry nothing of an older, longer text.
  const std::size_t n = text == nullptr ? 0 : strnlen(text, PhraseItem::kTextSize - 1);
  if (n != 0) std::memcpy(to, text, n);
  std::memset(to + n, 0, PhraseItem::kTextSize - n);
}

// The normalised coordinate of `pixel` on a screen `extent` wide; an unknown
// extent keeps `previous`.
float normalize(std::uint16_t pixel, std::uint16_t extent, float scale, float origin, float previous) {
  // A zero extent would divide by zero, so the previous value is kept.
  if (extent == 0) return previous;
  // For example, x 960 on a width of 1920 with scale 0.5 and origin 0.25 gives 960 / 1920 * 0.5 +
  // 0.25 = 0.5.
  return narrowNormalized(static_cast<long double>(pixel) / extent * scale + origin);
}

}  // namespace

CursorpinSampler::CursorpinSampler() {
  _phrases.setGrowBy(kPhraseGrowBy);
  _phrases.setCapacity(kPhraseGrowBy);
  // A mouse is taken only when start reports success; otherwise _mouse stays null and sample()
  // polls nothing.
  if (InputSystem::start("Cursorpin")) {
    // The devices not taken are destroyed with the list at the end of this block.
    MouseDeviceList devices;
    _mouse = devices.takeFirst();
  }
}

CursorpinSampler::~CursorpinSampler() {
  // The device is released before InputSystem's count drops.
  _mouse.reset();
  InputSystem::release();
}

bool CursorpinSampler::hasMouse() {
  const Lock lock(_lock);
  return _mouse != nullptr;
}

void CursorpinSampler::setRunning(bool running) {
  const Lock lock(_lock);
  _running = running;
}

bool CursorpinSampler::isRunning() {
  const Lock lock(_lock);
  return _running;
}

bool CursorpinSampler::sample() {
  const Lock lock(_lock);
  // With no mouse, nothing is polled, and the result is the record's change mask as it stands.
  if (!_mouse) return _record.getChangeMask() != 0;

  // The poll result is not checked: after a failed poll, the device's last good reading is used.
  _mouse->poll();
  const std::uint16_t buttons = _mouse->getButtons();
  int screenWidth = 0, screenHeight = 0;
  _mouse->getScreenSize(&screenWidth, &screenHeight);
  // Values are cast to 16 bits for the record; for example, an x of -1 becomes 65535.
  const auto width = static_cast<std::uint16_t>(screenWidth);
  const auto height = static_cast<std::uint16_t>(screenHeight);
  const auto x = static_cast<std::uint16_t>(_mouse->getX());
  const auto y = static_cast<std::uint16_t>(_mouse->getY());

  const Settings& s = _settings;
  std::int16_t shape = s.shape;
  const std::uint8_t* color = s.color;
  const char* text = "";
  bool drawing = false, erasing = false, matched = false;
  // The first phrase whose show mask equals the held buttons exactly wins; a mask of 1 does not
  // match while buttons 3 are held. A match replaces the shape, colour and text.
  if (s.showPhraseOn) {
    for (std::uint32_t i = 0; i < _phrases.getSize(); ++i) {
      const PhraseItem& p = _phrases[i];
      if (p.showButton != buttons) continue;
      shape = p.shape;
      color = p.color;
      text = p.text;
      matched = true;
      break;
    }
  }
  // Locus drawing is checked after the phrases, so its shape and colour override a matched
  // phrase's, while the phrase text stays.
  if (s.drawLocusOn) {
    if (s.locusDrawButton == buttons) {
      shape = s.locusDrawShape;
      color = s.locusDrawColor;
      drawing = true;
    }
    erasing = s.locusEraseButton == buttons;
  } else {
    // With locus drawing off, the erasing flag is always set.
    erasing = true;
  }

  // Every field is set on each sampling; whether anything changed is read afterwards from the
  // record's change mask.
  PointerRecord& r = _record;
  r.setPointerShape(shape);
  r.setPointerColor(color);
  r.setText(text);
  r.setLocusOn(s.drawLocusOn);
  r.setPhraseOn(s.showPhraseOn);
  r.setDrawing(drawing);
  r.setErasing(erasing);
  r.setPhraseMatched(matched);
  r.setEdging(s.locusEdgingOn);
  r.setBrokenLine(s.locusBrokenLineOn);
  r.setLocusWidth(s.locusWidth);
  r.setScreenSize(width, height);
  r.setPosition(x, y);
  r.setButtons(buttons);
  // The wheel value is cast to 16 bits, so a negative movement wraps.
  r.setWheel(static_cast<std::uint16_t>(_mouse->getWheel()));
  r.setNormalizedOrigin(s.originX, s.originY);
  r.setNormalizedSize(s.sizeW, s.sizeH);
  float previousX = 0, previousY = 0;
  // The previous normalised position is read first so that an unknown screen size can keep it.
  r.getNormalizedPosition(&previousX, &previousY);
  r.setNormalizedPosition(normalize(x, width, s.sizeW, s.originX, previousX),
                          normalize(y, height, s.sizeH, s.originY, previousY));
  r.setUserData(s.userData, s.userDataLength);
  return r.getChangeMask() != 0;
}

bool CursorpinSampler::writeSample(bool deltaAllowed, std::uint8_t* dest, std::uint32_t* length) {
  const Lock lock(_lock);
  // A delta is written only while running and when the pacer allows it; in any other state the
  // sample is full.
  const bool full = !(_running && deltaAllowed);
  const std::uint8_t* data = nullptr;
  if (full) _record.writeFull(&data, length);
  else _record.writeDelta(&data, length);
  // A zero length copies nothing.
  if (*length != 0) std::memcpy(dest, data, *length);
  return full;
}

// The record, as sampled last.

HRESULT CursorpinSampler::getScreenSize(std::uint16_t* width, std::uint16_t* height) {
  return locked([&] { _record.getScreenSize(width, height); });
}

HRESULT CursorpinSampler::getCursorpin(std::uint16_t* x, std::uint16_t* y) {
  return locked([&] { _record.getPosition(x, y); });
}

HRESULT CursorpinSampler::getButtonStatus(std::uint16_t* buttons) {
  return locked([&] { *buttons = _record.getButtons(); });
}

HRESULT CursorpinSampler::getWheelStatus(std::uint16_t* wheel) {
  return locked([&] { *wheel = _record.getWheel(); });
}

HRESULT CursorpinSampler::getNormalizedCursorpin(float* x, float* y) {
  return locked([&] { _record.getNormalizedPosition(x, y); });
}

// Settings: stored without comparing, used from the next sampling on.

HRESULT CursorpinSampler::getOutputMinimumPeriod(std::uint32_t* ms) { return readSetting(ms, _settings.period); }

HRESULT CursorpinSampler::setOutputMinimumPeriod(std::uint32_t ms) {
  // For example, 0 is stored as 1 and 500 as 100.
  return locked([&] { _settings.period = std::clamp(ms, kMinPeriod, kMaxPeriod); });
}

HRESULT CursorpinSampler::getPointerShape(std::int16_t* shape) { return readSetting(shape, _settings.shape); }
HRESULT CursorpinSampler::setPointerShape(std::int16_t shape) { return writeSetting(_settings.shape, shape); }

HRESULT CursorpinSampler::getPointerColor(std::uint8_t rgb[3]) {
  return locked([&] { copyColor(rgb, _settings.color); });
}

HRESULT CursorpinSampler::setPointerColor(const std::uint8_t rgb[3]) {
  return locked([&] { copyColor(_settings.color, rgb); });
}

HRESULT CursorpinSampler::getNormalizedOrigin(float* x, float* y) {
  return locked([&] { *x = _settings.originX; *y = _settings.originY; });
}

HRESULT CursorpinSampler::setNormalizedOrigin(float x, float y) {
  return locked([&] { _settings.originX = x; _settings.originY = y; });
}

HRESULT CursorpinSampler::getNormalizedSize(float* w, float* h) {
  return locked([&] { *w = _settings.sizeW; *h = _settings.sizeH; });
}

HRESULT CursorpinSampler::setNormalizedSize(float w, float h) {
  return locked([&] { _settings.sizeW = w; _settings.sizeH = h; });
}

HRESULT CursorpinSampler::getDrawLocusOn(bool* on) { return readSetting(on, _settings.drawLocusOn); }
HRESULT CursorpinSampler::setDrawLocusOn(bool on) { return writeSetting(_settings.drawLocusOn, on); }

HRESULT CursorpinSampler::getLocusDrawButton(std::uint16_t* buttons) { return readSetting(buttons, _settings.locusDrawButton); }
HRESULT CursorpinSampler::setLocusDrawButton(std::uint16_t buttons) { return writeSetting(_settings.locusDrawButton, buttons); }

HRESULT CursorpinSampler::getLocusEraseButton(std::uint16_t* buttons) { return readSetting(buttons, _settings.locusEraseButton); }
HRESULT CursorpinSampler::setLocusEraseButton(std::uint16_t buttons) { return writeSetting(_settings.locusEraseButton, buttons); }

HRESULT CursorpinSampler::getLocusDrawPointerShape(std::int16_t* shape) { return readSetting(shape, _settings.locusDrawShape); }
HRESULT CursorpinSampler::setLocusDrawPointerShape(std::int16_t shape) { return writeSetting(_settings.locusDrawShape, shape); }

HRESULT CursorpinSampler::getLocusDrawPointerColor(std::uint8_t rgb[3]) {
  return locked([&] { copyColor(rgb, _settings.locusDrawColor); });
}

HRESULT CursorpinSampler::setLocusDrawPointerColor(const std::uint8_t rgb[3]) {
  return locked([&] { copyColor(_settings.locusDrawColor, rgb); });
}

HRESULT CursorpinSampler::getLocusEdgingOn(bool* on) { return readSetting(on, _settings.locusEdgingOn); }
HRESULT CursorpinSampler::setLocusEdgingOn(bool on) { return writeSetting(_settings.locusEdgingOn, on); }

HRESULT CursorpinSampler::getLocusBrokenLineOn(bool* on) { return readSetting(on, _settings.locusBrokenLineOn); }
HRESULT CursorpinSampler::setLocusBrokenLineOn(bool on) { return writeSetting(_settings.locusBrokenLineOn, on); }

HRESULT CursorpinSampler::getLocusWidth(std::uint16_t* width) { return readSetting(width, _settings.locusWidth); }

HRESULT CursorpinSampler::setLocusWidth(std::uint16_t width) {
  // For example, 25 is stored as 10.
  return locked([&] { _settings.locusWidth = std::min(width, kMaxLocusWidth); });
}

HRESULT CursorpinSampler::getShowPhraseOn(bool* on) { return readSetting(on, _settings.showPhraseOn); }
HRESULT CursorpinSampler::setShowPhraseOn(bool on) { return writeSetting(_settings.showPhraseOn, on); }

// Phrases.

void CursorpinSampler::setPhraseCount(std::uint32_t n) { _phrases.setSize(std::min(n, kMaxPhrases)); }

HRESULT CursorpinSampler::getNumPhrases(std::uint32_t* count) {
  return locked([&] { *count = _phrases.getSize(); });
}

HRESULT CursorpinSampler::setNumPhrases(std::uint32_t n) {
  return locked([&] { setPhraseCount(n); });
}

HRESULT CursorpinSampler::addPhrase() {
  return locked([&] {
    // On a full list nothing is appended, and S_OK is still returned.
    if (_phrases.getSize() < kMaxPhrases) _phrases.append(PhraseItem{});
  });
}

HRESULT CursorpinSampler::removePhrase(std::uint32_t i) {
  return locked([&] { _phrases.removeAt(i); });
}

HRESULT CursorpinSampler::getPhrase(std::uint32_t i, char* buffer) {
  // The copy includes the zero byte; storeText and readPhrase keep every text terminated within
  // 128 bytes, so at most 128 bytes are written.
  return withPhrase(i, [&](const PhraseItem& p) { std::memcpy(buffer, p.text, std::strlen(p.text) + 1); });
}

HRESULT CursorpinSampler::setPhrase(std::uint32_t i, const char* text) {
  return withPhrase(i, [&](PhraseItem& p) { storeText(p.text, text); });
}

HRESULT CursorpinSampler::getPhraseShowButton(std::uint32_t i, std::uint16_t* buttons) {
  return withPhrase(i, [&](const PhraseItem& p) { *buttons = p.showButton; });
}

HRESULT CursorpinSampler::setPhraseShowButton(std::uint32_t i, std::uint16_t buttons) {
  return withPhrase(i, [&](PhraseItem& p) { p.showButton = buttons; });
}

HRESULT CursorpinSampler::getPhraseShowPointerShape(std::uint32_t i, std::int16_t* shape) {
  return withPhrase(i, [&](const PhraseItem& p) { *shape = p.shape; });
}

HRESULT CursorpinSampler::setPhraseShowPointerShape(std::uint32_t i, std::int16_t shape) {
  return withPhrase(i, [&](PhraseItem& p) { p.shape = shape; });
}

HRESULT CursorpinSampler::getPhraseShowPointerColor(std::uint32_t i, std::uint8_t rgb[3]) {
  return withPhrase(i, [&](const PhraseItem& p) { copyColor(rgb, p.color); });
}

HRESULT CursorpinSampler::setPhraseShowPointerColor(std::uint32_t i, const std::uint8_t rgb[3]) {
  return withPhrase(i, [&](PhraseItem& p) { copyColor(p.color, rgb); });
}

HRESULT CursorpinSampler::getUserData(std::uint8_t* buffer, std::uint32_t* length) {
  return locked([&] {
    // `buffer` must hold userDataLength bytes, which is at most PointerRecord::kUserDataSize after
    // setUserData or a load.
    std::memcpy(buffer, _settings.userData, _settings.userDataLength);
    *length = _settings.userDataLength;
  });
}

HRESULT CursorpinSampler::setUserData(const std::uint8_t* data, std::uint32_t length) {
  // Null data empties the user data whatever the length; longer data is cut to kUserDataSize. This
  // uses only the parameters, so it is computed before the lock is taken.
  const std::uint32_t n = data == nullptr ? 0 : std::min(length, PointerRecord::kUserDataSize);
  return locked([&] {
    if (n != 0) std::memcpy(_settings.userData, data, n);
    _settings.userDataLength = n;
  });
}

// Persistence.

namespace {

using platform::com::FieldStream;

FieldStream& writePhrase(FieldStream& out, const PhraseItem& p) {
  // Writes text, show mask, shape and colour in this order, which readPhrase reads back in the
  // same order.
  return out.putBytes(p.text, PhraseItem::kTextSize).put(p.showButton).put(p.shape).putBytes(p.color, 3);
}

FieldStream& readPhrase(FieldStream& in, PhraseItem* p) {
  in.getBytes(p->text, PhraseItem::kTextSize).get(&p->showButton).get(&p->shape).getBytes(p->color, 3);
  // The last byte is forced to zero so that every stored text stays terminated.
  p->text[PhraseItem::kTextSize - 1] = '\0';  // a text without its zero byte keeps 127 characters
  return in;
}

}  // namespace

// The field order must match ReadFromStream exactly: the phrase count comes before the phrases,
// and the user data length before its bytes.
HRESULT CursorpinSampler::WriteToStream(IStream* stream) {
  const Lock lock(_lock);
  const Settings& s = _settings;
  FieldStream out(stream);
  out.put(s.period).put(s.shape).putBytes(s.color, 3).put(s.originX).put(s.originY).put(s.sizeW).put(s.sizeH);
  out.put(s.drawLocusOn).put(s.showPhraseOn).put(s.locusDrawButton).put(s.locusEraseButton).put(s.locusDrawShape);
  out.putBytes(s.locusDrawColor, 3).put(s.locusEdgingOn).put(s.locusBrokenLineOn).put(s.locusWidth);
  out.put(_phrases.getSize());
  for (std::uint32_t i = 0; i < _phrases.getSize(); ++i) writePhrase(out, _phrases[i]);
  return out.put(s.userDataLength).putBytes(s.userData, s.userDataLength).result();
}

HRESULT CursorpinSampler::ReadFromStream(IStream* stream) {
  // The settings are also read into a local, so the object is unchanged until every field has been
  // read.
  Settings s;
  std::uint32_t count = 0;
  FieldStream in(stream);
  in.get(&s.period).get(&s.shape).getBytes(s.color, 3).get(&s.originX).get(&s.originY).get(&s.sizeW).get(&s.sizeH);
  in.get(&s.drawLocusOn).get(&s.showPhraseOn).get(&s.locusDrawButton).get(&s.locusEraseButton);
  in.get(&s.locusDrawShape).getBytes(s.locusDrawColor, 3).get(&s.locusEdgingOn).get(&s.locusBrokenLineOn);
  // kMaxPhrases is passed as the limit for the stored phrase count.
  in.get(&s.locusWidth).getLength(&count, kMaxPhrases);
  // A failure in the fixed fields returns before anything else is read.
  if (FAILED(in.result())) return in.result();
  // Read into a fresh list, so a stream that ends early changes nothing.
  zeArray<PhraseItem> phrases;
  phrases.setGrowBy(kPhraseGrowBy);
  phrases.setSize(count);
  for (std::uint32_t i = 0; i < count; ++i) readPhrase(in, &phrases[i]);
  in.getLength(&s.userDataLength, PointerRecord::kUserDataSize).getBytes(s.userData, s.userDataLength);
  // A second check covers the phrases and the user data.
  if (FAILED(in.result())) return in.result();

  // Loaded values are bounded as the setters bound them: the period to 1..100, the locus width to
  // at most 10.
  s.period = std::clamp(s.period, kMinPeriod, kMaxPeriod);
  s.locusWidth = std::min(s.locusWidth, kMaxLocusWidth);
  // The lock is held only for the swap, not while the stream is read.
  const Lock lock(_lock);
  _settings = s;
  _phrases.setSize(count);
  // Settings take effect at the next sampling; the current record is left as it is.
  for (std::uint32_t i = 0; i < count; ++i) _phrases[i] = phrases[i];
  return S_OK;
}
