/*
 * Creates the caption plug-in by class id and forwards its properties through the control
 * interface. The caption text is read once at construction into a 128-byte zero-filled buffer and
 * kept in a cache.
 */
#include "vzDrawCaptionFilter.h"

#include "IvzDrawCaption.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {
constexpr std::size_t kCaptionBuffer = 128;
}  // namespace

vzDrawCaptionFilter::vzDrawCaptionFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _drawCaption = graphery::createWithInterface<IvzDrawCaption>(CLSID_DrawCaption, filter);
  adoptFilter(filter);
  if (!_drawCaption) return;
  char buffer[kCaptionBuffer] = {};
  _drawCaption->getCaption(buffer);
  _caption = graphery::textOf(buffer, sizeof buffer);
}

vzDrawCaptionFilter::~vzDrawCaptionFilter() { graphery::safeRelease(_drawCaption); }

bool vzDrawCaptionFilter::getCaptionOn() const { return ask(_drawCaption, &IvzDrawCaption::getCaptionOn, false); }
void vzDrawCaptionFilter::setCaptionOn(bool on) { tell(_drawCaption, &IvzDrawCaption::setCaptionOn, on); }

void vzDrawCaptionFilter::setCaption(const koString& caption) {
  // Returns before touching the cache when the plug-in is missing, so the cached caption keeps its
  // old text. The digital clock's setters, by contrast, change the cache regardless.
  if (!_drawCaption) return;
  _caption = caption;
  _drawCaption->setCaption(graphery::textOrEmpty(_caption));
}

unsigned vzDrawCaptionFilter::getFontSize() const { return ask(_drawCaption, &IvzDrawCaption::getFontSize, 0u); }
void vzDrawCaptionFilter::setFontSize(unsigned size) { tell(_drawCaption, &IvzDrawCaption::setFontSize, size); }
