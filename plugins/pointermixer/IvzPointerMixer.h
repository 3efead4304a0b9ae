// The pointer mixer's custom interface and class ids. Every method takes the
// filter's settings lock and answers S_OK (E_POINTER for a null
// out-parameter) unless it says otherwise; a getter answers what its setter
// stored last. Shapes 0 to 5 are drawn by the mixer (PointerShapeEnum);
// shapes added from bitmap files follow from 6 on.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_PointerMixer = platform::com::guid("{0DA8A340-73DE-471D-80E6-091DD4288C10}");
inline constexpr IID IID_IvzPointerMixer = platform::com::guid("{F8DD203D-089A-4AB9-BEBB-ABEDAB87F2BC}");
inline constexpr CLSID CLSID_PointerMixerProp = platform::com::guid("{028264C8-2E9C-4D27-96EB-145B977AD46C}");

class IvzPointerMixer : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzPointerMixer;

  // The rectangle of pointer positions that spans the frame: a position
  // (x, y) lands at ((x - left) / width, (y - top) / height) of the frame
  // (the receiver engine sets 0, 0 and the video's size, and its
  // participants give their positions in pixels of the video). A size of 0
  // or less: the positions are fractions of the frame.
  virtual HRESULT getWindowPosition(float* x, float* y) = 0;
  virtual HRESULT setWindowPosition(float x, float y) = 0;
  virtual HRESULT getWindowSize(float* width, float* height) = 0;
  virtual HRESULT setWindowSize(float width, float height) = 0;
  // Size in pixels of the drawn shapes (drawn at 4 to 128; default 16).
  virtual HRESULT getShapeSize(int* size) = 0;
  virtual HRESULT setShapeSize(int size) = 0;
  // Line height in pixels of the phrases (drawn at 6 to 128; default 16).
  virtual HRESULT getPhraseFontSize(int* size) = 0;
  virtual HRESULT setPhraseFontSize(int size) = 0;
  // Pointer inputs made so far (the video input not counted); one more is
  // made whenever the last one is connected.
  virtual HRESULT getNumPointerInput(unsigned* count) = 0;
  // Shapes: the six drawn ones and those added.
  virtual HRESULT getNumPointerShape(unsigned* count) = 0;
  // Adds the bitmap file as the next shape (its name is the file name):
  // S_OK when added; E_INVALIDARG for no name, E_FAIL when the file is not a
  // regular file holding a well-formed BMP of at most kMaxShapeExtent
  // pixels across and down, E_OUTOFMEMORY beyond kMaxAddedShapes. Pixels of
  // the bitmap's top-left colour are transparent.
  virtual HRESULT addPointerShape(const char* fileName) = 0;
  // Removes an added shape (the six drawn ones stay); others are ignored.
  virtual HRESULT removePointerShape(unsigned index) = 0;
  // A shape's name in a buffer of kNameBufferSize bytes ("" out of range).
  virtual HRESULT getPointerShapeName(unsigned index, char* buffer) = 0;
  virtual HRESULT setPointerShapeName(unsigned index, const char* name) = 0;
  // A shape's origin: the point of the shape placed at the pointer (for
  // added bitmaps, pixels from their top-left corner; for drawn shapes an
  // offset from their own hot spot). Out of range: untouched or ignored.
  virtual HRESULT getPointerShapeOrigin(unsigned index, int* x, int* y) = 0;
  virtual HRESULT setPointerShapeOrigin(unsigned index, int x, int y) = 0;

  static constexpr unsigned kNameBufferSize = 512;
  static constexpr unsigned kDrawnShapes = 6;
  static constexpr unsigned kMaxAddedShapes = 64;
  static constexpr int kMaxShapeExtent = 256;

 protected:
  ~IvzPointerMixer() = default;
};
