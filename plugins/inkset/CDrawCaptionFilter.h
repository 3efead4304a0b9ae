// CDrawCaptionFilter: draws the caption (white, outlined in black) over the
// bottom fontSize + 2 rows of every RGB24 frame, in place. The caption is
// rendered into an image only when it, the font size or the frame size
// change; each frame copies the image's non-key pixels.
//
// Threading: see CDrawFilter. Rendering runs under _lock, whether a setter,
// a load or a new media type causes it, so a frame never meets a
// half-rendered image.
#pragma once

#include "CaptionImage.h"
#include "CDrawFilter.h"
#include "IvzDrawCaption.h"

class CDrawCaptionFilter : public CDrawFilter, public IvzDrawCaption {
 public:
  static constexpr int kSavedFieldsSize = 133;
  static constexpr unsigned kMaxFontSize = 1024;

  CDrawCaptionFilter();

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // The image spans the frame's width over its bottom fontSize + 2 rows.
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;

  // IvzDrawCaption
  HRESULT getCaptionOn(bool* on) override { return getOn(on); }
  HRESULT setCaptionOn(bool on) override { return setOn(on); }
  HRESULT getCaption(char* buffer) override;
  HRESULT setCaption(const char* text) override;
  HRESULT getFontSize(unsigned* size) override;
  HRESULT setFontSize(unsigned size) override;

  // The image, for tests; read under no lock while no frames flow.
  const CaptionImage& image() const { return _image; }

 protected:
  void draw(std::uint8_t* frame, std::size_t length, int width, int height, std::size_t stride) override;
  // on (1), caption (128, the whole buffer), font size (u32).
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }

 private:
  // With _lock held: the image's size and place for the frame size.
  void placeImage();

  char _caption[kCaptionSize] = {};  // always terminated; guarded by _lock
  unsigned _fontSize = 16;           // at most kMaxFontSize; guarded by _lock
  CaptionImage _image{16, 1};        // guarded by _lock
};
