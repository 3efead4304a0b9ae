/*
 * Creates the Cursorpin plug-in by class id and forwards each property through its control
 * interface. Output parameters are given defaults before the call, so a missing plug-in leaves
 * zeros and black colours. Phrase texts are held in a local cache of at most 256 entries, filled
 * at construction and again by setNumPhrases. setPhrase writes both the cache and the plug-in,
 * while addPhrase and removePhrase touch only the plug-in.
 */
#include "vzCursorpinFilter.h"

#include <cstring>

#include "IvzCursorpin.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {

// Each phrase is read into a zero-filled buffer of this many bytes.
constexpr std::size_t kPhraseBuffer = 128;
// The cache grows 16 entries at a time.
constexpr unsigned kPhraseGrowBy = 16;
// Caps the cache: a count of 300 caches 256 texts, and getPhrase(260) then answers the empty text.
constexpr unsigned kMaxPhrases = 256;  // the filter holds no more

// Zeroes the three colour bytes only when the plug-in is missing and rgb is non-null. With the
// plug-in present, the getter call fills them instead.
void blackIfMissing(const void* iface, unsigned char* rgb) {
  if (!iface && rgb) std::memset(rgb, 0, 3);
}

}  // namespace

vzCursorpinFilter::vzCursorpinFilter(const koString& name) : vzFilter(name) {
  // Set before the first refill below.
  _phrases.setGrowBy(kPhraseGrowBy);
  IBaseFilter* filter = nullptr;
  _cursorpin = graphery::createWithInterface<IvzCursorpin>(CLSID_Cursorpin, filter);
  adoptFilter(filter);
  // Only a present plug-in is asked for its count. Otherwise the cache stays empty, so getPhrase
  // answers empty and setPhrase does nothing.
  if (_cursorpin) refillPhrases(getNumPhrases());
}

vzCursorpinFilter::~vzCursorpinFilter() { graphery::safeRelease(_cursorpin); }

void vzCursorpinFilter::refillPhrases(unsigned count) {
  // Cleared first, so after the loop the cache holds exactly the smaller of count and 256 texts,
  // in phrase order.
  _phrases.removeAll();
  if (count > kMaxPhrases) count = kMaxPhrases;
  for (unsigned i = 0; i < count; ++i) {
    char buffer[kPhraseBuffer] = {};
    // The zeroed buffer keeps the text terminated when the plug-in writes a shorter text.
    _cursorpin->getPhrase(i, buffer);
    _phrases.append(graphery::textOf(buffer, sizeof buffer));
  }
}

void vzCursorpinFilter::getScreenSize(unsigned short& width, unsigned short& height) const {
  width = height = 1;
  if (_cursorpin) _cursorpin->getScreenSize(&width, &height);
}
void vzCursorpinFilter::getCursorpin(unsigned short& x, unsigned short& y) const {
  x = y = 0;
  if (_cursorpin) _cursorpin->getCursorpin(&x, &y);
}
unsigned short vzCursorpinFilter::getButtonStatus() const {
  return ask(_cursorpin, &IvzCursorpin::getButtonStatus, std::uint16_t{0});
}
unsigned short vzCursorpinFilter::getWheelStatus() const {
  return ask(_cursorpin, &IvzCursorpin::getWheelStatus, std::uint16_t{0});
}
void vzCursorpinFilter::getNormalizedCursorpin(float& x, float& y) const {
  x = y = 0;
  if (_cursorpin) _cursorpin->getNormalizedCursorpin(&x, &y);
}
unsigned long vzCursorpinFilter::getOutputMinimumPeriod() const {
  return ask(_cursorpin, &IvzCursorpin::getOutputMinimumPeriod, std::uint32_t{0});
}
void vzCursorpinFilter::setOutputMinimumPeriod(unsigned long ms) {
  tell(_cursorpin, &IvzCursorpin::setOutputMinimumPeriod, ms);
}
short vzCursorpinFilter::getPointerShape() const {
  return ask(_cursorpin, &IvzCursorpin::getPointerShape, std::int16_t{0});
}
void vzCursorpinFilter::setPointerShape(short shape) { tell(_cursorpin, &IvzCursorpin::setPointerShape, shape); }
void vzCursorpinFilter::getPointerColor(unsigned char* rgb) const {
  blackIfMissing(_cursorpin, rgb);
  // Without the plug-in, tell does nothing, so the black set just above is what the caller gets.
  tell(_cursorpin, &IvzCursorpin::getPointerColor, rgb);
}
void vzCursorpinFilter::setPointerColor(const unsigned char* rgb) {
  tell(_cursorpin, &IvzCursorpin::setPointerColor, rgb);
}
void vzCursorpinFilter::getNormalizedOrigin(float& x, float& y) const {
  x = y = 0;
  if (_cursorpin) _cursorpin->getNormalizedOrigin(&x, &y);
}
void vzCursorpinFilter::setNormalizedOrigin(float x, float y) { tell(_cursorpin, &IvzCursorpin::setNormalizedOrigin, x, y); }
void vzCursorpinFilter::getNormalizedSize(float& width, float& height) const {
  width = height = 0;
  if (_cursorpin) _cursorpin->getNormalizedSize(&width, &height);
}
void vzCursorpinFilter::setNormalizedSize(float width, float height) {
  tell(_cursorpin, &IvzCursorpin::setNormalizedSize, width, height);
}
bool vzCursorpinFilter::getDrawLocusOn() const { return ask(_cursorpin, &IvzCursorpin::getDrawLocusOn, false); }
void vzCursorpinFilter::setDrawLocusOn(bool on) { tell(_cursorpin, &IvzCursorpin::setDrawLocusOn, on); }
unsigned short vzCursorpinFilter::getLocusDrawButton() const {
  return ask(_cursorpin, &IvzCursorpin::getLocusDrawButton, std::uint16_t{0});
}
void vzCursorpinFilter::setLocusDrawButton(unsigned short buttons) {
  tell(_cursorpin, &IvzCursorpin::setLocusDrawButton, buttons);
}
unsigned short vzCursorpinFilter::getLocusEraseButton() const {
  return ask(_cursorpin, &IvzCursorpin::getLocusEraseButton, std::uint16_t{0});
}
void vzCursorpinFilter::setLocusEraseButton(unsigned short buttons) {
  tell(_cursorpin, &IvzCursorpin::setLocusEraseButton, buttons);
}
short vzCursorpinFilter::getLocusDrawPointerShape() const {
  return ask(_cursorpin, &IvzCursorpin::getLocusDrawPointerShape, std::int16_t{0});
}
void vzCursorpinFilter::setLocusDrawPointerShape(short shape) {
  tell(_cursorpin, &IvzCursorpin::setLocusDrawPointerShape, shape);
}
void vzCursorpinFilter::getLocusDrawPointerColor(unsigned char* rgb) const {
  blackIfMissing(_cursorpin, rgb);
  tell(_cursorpin, &IvzCursorpin::getLocusDrawPointerColor, rgb);
}
void vzCursorpinFilter::setLocusDrawPointerColor(const unsigned char* rgb) {
  tell(_cursorpin, &IvzCursorpin::setLocusDrawPointerColor, rgb);
}
bool vzCursorpinFilter::getLocusEdgingOn() const { return ask(_cursorpin, &IvzCursorpin::getLocusEdgingOn, false); }
void vzCursorpinFilter::setLocusEdgingOn(bool on) { tell(_cursorpin, &IvzCursorpin::setLocusEdgingOn, on); }
bool vzCursorpinFilter::getLocusBrokenLineOn() const {
  return ask(_cursorpin, &IvzCursorpin::getLocusBrokenLineOn, false);
}
void vzCursorpinFilter::setLocusBrokenLineOn(bool on) { tell(_cursorpin, &IvzCursorpin::setLocusBrokenLineOn, on); }
unsigned short vzCursorpinFilter::getLocusWidth() const {
  return ask(_cursorpin, &IvzCursorpin::getLocusWidth, std::uint16_t{0});
}
void vzCursorpinFilter::setLocusWidth(unsigned short width) { tell(_cursorpin, &IvzCursorpin::setLocusWidth, width); }
bool vzCursorpinFilter::getShowPhraseOn() const { return ask(_cursorpin, &IvzCursorpin::getShowPhraseOn, false); }
void vzCursorpinFilter::setShowPhraseOn(bool on) { tell(_cursorpin, &IvzCursorpin::setShowPhraseOn, on); }
// Asks the plug-in each time, so the answer can differ from the cached count after addPhrase,
// removePhrase or a count above 256.
unsigned vzCursorpinFilter::getNumPhrases() const {
  return ask(_cursorpin, &IvzCursorpin::getNumPhrases, std::uint32_t{0});
}

// Does nothing without the plug-in. The plug-in gets the new count first and the cache is then
// refilled from it, so n of 3 reads phrases 0, 1 and 2 back, including texts the plug-in already
// held.
void vzCursorpinFilter::setNumPhrases(unsigned n) {
  if (!_cursorpin) return;
  _cursorpin->setNumPhrases(n);
  refillPhrases(n);
}

// Neither call refills the cache, so getPhrase and setPhrase keep the old count until
// setNumPhrases is called.
void vzCursorpinFilter::addPhrase() { tell(_cursorpin, &IvzCursorpin::addPhrase); }
void vzCursorpinFilter::removePhrase(unsigned i) { tell(_cursorpin, &IvzCursorpin::removePhrase, i); }

const koString& vzCursorpinFilter::getPhrase(unsigned i) const {
  // Answers from the cache without asking the plug-in.
  return i < _phrases.getSize() ? _phrases[i] : graphery::emptyText();
}

void vzCursorpinFilter::setPhrase(unsigned i, const koString& text) {
  // The cache is updated before the plug-in, and the text handed over comes from the cached copy
  // rather than from the argument.
  if (i >= _phrases.getSize()) return;
  _phrases[i] = text;
  tell(_cursorpin, &IvzCursorpin::setPhrase, i, graphery::textOrNull(_phrases[i]));
}

unsigned short vzCursorpinFilter::getPhraseShowButton(unsigned i) const {
  // Stays 0 when the plug-in is missing or writes nothing. The index goes straight to the plug-in
  // and is not checked against the cache.
  std::uint16_t buttons = 0;
  if (_cursorpin) _cursorpin->getPhraseShowButton(i, &buttons);
  return buttons;
}
void vzCursorpinFilter::setPhraseShowButton(unsigned i, unsigned short buttons) {
  tell(_cursorpin, &IvzCursorpin::setPhraseShowButton, i, buttons);
}
short vzCursorpinFilter::getPhraseShowPointerShape(unsigned i) const {
  std::int16_t shape = 0;
  if (_cursorpin) _cursorpin->getPhraseShowPointerShape(i, &shape);
  return shape;
}
void vzCursorpinFilter::setPhraseShowPointerShape(unsigned i, short shape) {
  tell(_cursorpin, &IvzCursorpin::setPhraseShowPointerShape, i, shape);
}
void vzCursorpinFilter::getPhraseShowPointerColor(unsigned i, unsigned char* rgb) const {
  blackIfMissing(_cursorpin, rgb);
  tell(_cursorpin, &IvzCursorpin::getPhraseShowPointerColor, i, rgb);
}
void vzCursorpinFilter::setPhraseShowPointerColor(unsigned i, const unsigned char* rgb) {
  tell(_cursorpin, &IvzCursorpin::setPhraseShowPointerColor, i, rgb);
}
