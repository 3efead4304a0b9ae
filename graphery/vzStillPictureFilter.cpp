/*
 * Wraps the still picture plug-in as a source filter whose friendly name is "Still Picture". The
 * constructor reads the current file name once into _filename. getFilename answers from that copy,
 * and setFilename updates the copy before passing it on, so the copy changes even without the
 * plug-in. The other settings go to the plug-in on each call.
 */
#include "vzStillPictureFilter.h"

#include <vector>

#include "IvzStillPicture.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {
constexpr std::size_t kNameBuffer = 2048;
}  // namespace

vzStillPictureFilter::vzStillPictureFilter(const koString& name) : vzSourceFilter("Still Picture", name) {
  IBaseFilter* filter = nullptr;
  _stillPicture = graphery::createWithInterface<IvzStillPicture>(CLSID_StillPicture, filter);
  adoptFilter(filter);
  if (!_stillPicture) return;
  // A zero-filled 2048-byte buffer. The plug-in's getFilename is given no length, so the name has
  // to fit here, and textOf reads no further than buffer.size().
  std::vector<char> buffer(kNameBuffer, 0);
  _stillPicture->getFilename(buffer.data());
  _filename = graphery::textOf(buffer.data(), buffer.size());
}

vzStillPictureFilter::~vzStillPictureFilter() { graphery::safeRelease(_stillPicture); }

int vzStillPictureFilter::getOutputVideoResolution() const {
  return ask(_stillPicture, &IvzStillPicture::getOutputVideoResolution, 0);
}
void vzStillPictureFilter::setOutputVideoResolution(int code) {
  tell(_stillPicture, &IvzStillPicture::setOutputVideoResolution, code);
}
int vzStillPictureFilter::getOutputMode() const { return ask(_stillPicture, &IvzStillPicture::getOutputMode, 0); }
void vzStillPictureFilter::setOutputMode(int mode) { tell(_stillPicture, &IvzStillPicture::setOutputMode, mode); }
int vzStillPictureFilter::getFrameRate() const { return ask(_stillPicture, &IvzStillPicture::getFrameRate, 0); }
void vzStillPictureFilter::setFrameRate(int rate) { tell(_stillPicture, &IvzStillPicture::setFrameRate, rate); }
bool vzStillPictureFilter::getNoiseOn() const { return ask(_stillPicture, &IvzStillPicture::getNoiseOn, false); }
void vzStillPictureFilter::setNoiseOn(bool on) { tell(_stillPicture, &IvzStillPicture::setNoiseOn, on); }

void vzStillPictureFilter::setFilename(const koString& fileName) {
  _filename = fileName;
  // Passes the member copy rather than the argument, so the text handed over is owned by this
  // object.
  tell(_stillPicture, &IvzStillPicture::setFilename, graphery::textOrNull(_filename));
}
