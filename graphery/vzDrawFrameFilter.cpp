/*
 * Forwards each frame setting to the frame draw plug-in's control interface. The constructor
 * creates the plug-in once, keeps its control interface in _drawFrame and hands the filter's
 * reference to vzFilter. Every accessor then goes through ask or tell, or through a null check for
 * the pointer-out getters, so a failed creation leaves all of them inert.
 */
#include "vzDrawFrameFilter.h"

#include "IvzDrawFrame.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzDrawFrameFilter::vzDrawFrameFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  // createWithInterface fills filter through its reference parameter. adoptFilter takes over that
  // reference, so vzFilter's destructor releases it.
  _drawFrame = graphery::createWithInterface<IvzDrawFrame>(CLSID_DrawFrame, filter);
  adoptFilter(filter);
}

// Only the control interface is released here; the filter's reference is released by vzFilter's
// destructor.
vzDrawFrameFilter::~vzDrawFrameFilter() { graphery::safeRelease(_drawFrame); }

bool vzDrawFrameFilter::getFrameOn() const { return ask(_drawFrame, &IvzDrawFrame::getFrameOn, false); }
void vzDrawFrameFilter::setFrameOn(bool on) { tell(_drawFrame, &IvzDrawFrame::setFrameOn, on); }
int vzDrawFrameFilter::getFrameType() const { return ask(_drawFrame, &IvzDrawFrame::getFrameType, 0); }
void vzDrawFrameFilter::setFrameType(int type) { tell(_drawFrame, &IvzDrawFrame::setFrameType, type); }
bool vzDrawFrameFilter::getPointerInDisable() const {
  return ask(_drawFrame, &IvzDrawFrame::getPointerInDisable, false);
}
void vzDrawFrameFilter::setPointerInDisable(bool disable) {
  tell(_drawFrame, &IvzDrawFrame::setPointerInDisable, disable);
}
void vzDrawFrameFilter::getPosition(int& x, int& y) const {
  if (_drawFrame) _drawFrame->getPosition(&x, &y);
}
void vzDrawFrameFilter::setPosition(int x, int y) { tell(_drawFrame, &IvzDrawFrame::setPosition, x, y); }
void vzDrawFrameFilter::getSize(unsigned& width, unsigned& height) const {
  if (_drawFrame) _drawFrame->getSize(&width, &height);
}
void vzDrawFrameFilter::setSize(unsigned width, unsigned height) {
  tell(_drawFrame, &IvzDrawFrame::setSize, width, height);
}
void vzDrawFrameFilter::getColor(unsigned char& r, unsigned char& g, unsigned char& b) const {
  if (_drawFrame) _drawFrame->getColor(&r, &g, &b);
}
void vzDrawFrameFilter::setColor(unsigned char r, unsigned char g, unsigned char b) {
  tell(_drawFrame, &IvzDrawFrame::setColor, r, g, b);
}
unsigned vzDrawFrameFilter::getThickness() const { return ask(_drawFrame, &IvzDrawFrame::getThickness, 0u); }
void vzDrawFrameFilter::setThickness(unsigned thickness) { tell(_drawFrame, &IvzDrawFrame::setThickness, thickness); }
