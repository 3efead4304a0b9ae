/*
 * Wraps the pointer mixer plug-in. The constructor creates it, hands its base filter to vzFilter
 * and fills a name cache by asking the mixer for each shape's name. Each method then forwards to
 * the mixer through ask, tell or the raw interface when _mixer is set. Shape names are read from
 * the cache, and setPointerShapeName writes the cache before passing the cached text on, so both
 * agree for the indices the cache covers. Shapes added or removed later do not change the cache.
 */
#include "vzPointerMixerFilter.h"

#include "IvzPointerMixer.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {
constexpr std::size_t kNameBuffer = 512;
constexpr unsigned kNameGrowBy = 16;
constexpr unsigned kMaxShapes = 4096;  // bounds a bogus count
}  // namespace

vzPointerMixerFilter::vzPointerMixerFilter(const koString& name) : vzFilter(name) {
  _shapeNames.setGrowBy(kNameGrowBy);
  IBaseFilter* filter = nullptr;
  _mixer = graphery::createWithInterface<IvzPointerMixer>(CLSID_PointerMixer, filter);
  adoptFilter(filter);
  if (!_mixer) return;
  unsigned count = getNumPointerShape();
  // A wrong answer from the mixer is capped at 4096, so the loop below makes at most 4096 calls.
  if (count > kMaxShapes) count = kMaxShapes;
  for (unsigned i = 0; i < count; ++i) {
    // Zeroed fresh for each shape, so a name the mixer does not fill reads as empty; textOf gets
    // the 512-byte size, which bounds how far it reads.
    char buffer[kNameBuffer] = {};
    _mixer->getPointerShapeName(i, buffer);
    _shapeNames.append(graphery::textOf(buffer, sizeof buffer));
  }
}

vzPointerMixerFilter::~vzPointerMixerFilter() { graphery::safeRelease(_mixer); }

void vzPointerMixerFilter::getWindowPosition(float& x, float& y) const {
  // Zeroed first, so both outputs are defined when there is no mixer or the call writes nothing.
  x = y = 0;
  if (_mixer) _mixer->getWindowPosition(&x, &y);
}
void vzPointerMixerFilter::setWindowPosition(float x, float y) { tell(_mixer, &IvzPointerMixer::setWindowPosition, x, y); }
void vzPointerMixerFilter::getWindowSize(float& width, float& height) const {
  width = height = 0;
  if (_mixer) _mixer->getWindowSize(&width, &height);
}
void vzPointerMixerFilter::setWindowSize(float width, float height) {
  tell(_mixer, &IvzPointerMixer::setWindowSize, width, height);
}
unsigned vzPointerMixerFilter::getNumPointerShape() const {
  return ask(_mixer, &IvzPointerMixer::getNumPointerShape, 0u);
}

bool vzPointerMixerFilter::addPointerShape(const koString& fileName) {
  // Any answer other than S_OK gives false, including other success codes such as S_FALSE.
  return _mixer && _mixer->addPointerShape(graphery::textOrNull(fileName)) == S_OK;
}

void vzPointerMixerFilter::removePointerShape(unsigned index) {
  tell(_mixer, &IvzPointerMixer::removePointerShape, index);
}

const koString& vzPointerMixerFilter::getPointerShapeName(unsigned index) const {
  // Reads the cache filled at construction, not the mixer, so a shape added afterwards reads as
  // empty text.
  return index < _shapeNames.getSize() ? _shapeNames[index] : graphery::emptyText();
}

void vzPointerMixerFilter::setPointerShapeName(unsigned index, const koString& name) {
  if (index >= _shapeNames.getSize()) return;
  // The cache is written first and textOrNull takes the stored copy, so the text handed to the
  // mixer is the member, not the caller's argument.
  _shapeNames[index] = name;
  tell(_mixer, &IvzPointerMixer::setPointerShapeName, index, graphery::textOrNull(_shapeNames[index]));
}

void vzPointerMixerFilter::getPointerShapeOrigin(unsigned index, int& x, int& y) const {
  if (_mixer) _mixer->getPointerShapeOrigin(index, &x, &y);
}
void vzPointerMixerFilter::setPointerShapeOrigin(unsigned index, int x, int y) {
  tell(_mixer, &IvzPointerMixer::setPointerShapeOrigin, index, x, y);
}
