/*
 * Creates the digital clock source by class id and forwards each property through its control
 * interface. The header and footer texts are read from the plug-in once, at construction, and kept
 * in caches. Their setters store the new text first and then pass the cached copy on.
 */
#include "vzDigitalClockFilter.h"

#include "IvzDigitalClock.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {
// Header and footer are each read into a zero-filled buffer of this many bytes.
constexpr std::size_t kTextBuffer = 512;
}  // namespace

vzDigitalClockFilter::vzDigitalClockFilter(const koString& name) : vzSourceFilter("Digital Clock", name) {
  IBaseFilter* filter = nullptr;
  _clock = graphery::createWithInterface<IvzDigitalClock>(CLSID_DigitalClock, filter);
  adoptFilter(filter);
  // Without the plug-in, nothing is read and both caches stay empty.
  if (!_clock) return;
  char buffer[kTextBuffer] = {};
  _clock->getHeaderString(buffer);
  _header = graphery::textOf(buffer, sizeof buffer);
  char footer[kTextBuffer] = {};
  _clock->getFooterString(footer);
  _footer = graphery::textOf(footer, sizeof footer);
}

vzDigitalClockFilter::~vzDigitalClockFilter() { graphery::safeRelease(_clock); }

int vzDigitalClockFilter::getOutputVideoResolution() const {
  return ask(_clock, &IvzDigitalClock::getOutputVideoResolution, 0);
}
void vzDigitalClockFilter::setOutputVideoResolution(int code) {
  tell(_clock, &IvzDigitalClock::setOutputVideoResolution, code);
}
int vzDigitalClockFilter::getFrameRate() const { return ask(_clock, &IvzDigitalClock::getFrameRate, 0); }
void vzDigitalClockFilter::setFrameRate(int rate) { tell(_clock, &IvzDigitalClock::setFrameRate, rate); }
int vzDigitalClockFilter::getFontSize() const { return ask(_clock, &IvzDigitalClock::getFontSize, 0); }
void vzDigitalClockFilter::setFontSize(int size) { tell(_clock, &IvzDigitalClock::setFontSize, size); }
void vzDigitalClockFilter::getFontColor(unsigned char* color) const {
  tell(_clock, &IvzDigitalClock::getFontColor, color);
}
void vzDigitalClockFilter::setFontColor(const unsigned char* color) {
  tell(_clock, &IvzDigitalClock::setFontColor, color);
}
void vzDigitalClockFilter::getBackgroundColor(unsigned char* color) const {
  tell(_clock, &IvzDigitalClock::getBackgroundColor, color);
}
void vzDigitalClockFilter::setBackgroundColor(const unsigned char* color) {
  tell(_clock, &IvzDigitalClock::setBackgroundColor, color);
}

void vzDigitalClockFilter::setHeaderString(const koString& text) {
  // The cache is written before the call, so getHeaderString answers the new text even when the
  // plug-in is missing.
  _header = text;
  tell(_clock, &IvzDigitalClock::setHeaderString, graphery::textOrEmpty(_header));
}

void vzDigitalClockFilter::setFooterString(const koString& text) {
  // Same order as setHeaderString.
  _footer = text;
  tell(_clock, &IvzDigitalClock::setFooterString, graphery::textOrEmpty(_footer));
}
