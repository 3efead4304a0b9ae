// The pointer mixer, which draws every participant's pointer into the
// video: input 0 video, inputs 1, 2, ... one pointer stream each, output 0
// video. Member functions of its control interface; the shape names are
// cached. Without the plug-in getters answer 0 and setters do nothing.
#pragma once

#include "koArray.h"
#include "vzFilter.h"

class IvzPointerMixer;

class GRAPHERY_API vzPointerMixerFilter : public vzFilter {
  KO_CLASS_INFO(vzPointerMixerFilter, vzFilter)

 public:
  explicit vzPointerMixerFilter(const koString& name);

  void getWindowPosition(float& x, float& y) const;
  void setWindowPosition(float x, float y);
  void getWindowSize(float& width, float& height) const;
  void setWindowSize(float width, float height);
  // Asked of the mixer each time.
  unsigned getNumPointerShape() const;
  // True only when the mixer answers S_OK; the name cache is not extended.
  bool addPointerShape(const koString& fileName);
  void removePointerShape(unsigned index);
  // "" at or beyond the number of cached names.
  const koString& getPointerShapeName(unsigned index) const;
  // Nothing at or beyond the number of cached names.
  void setPointerShapeName(unsigned index, const koString& name);
  // Untouched without the plug-in.
  void getPointerShapeOrigin(unsigned index, int& x, int& y) const;
  void setPointerShapeOrigin(unsigned index, int x, int y);

 protected:
  ~vzPointerMixerFilter() override;

 private:
  IvzPointerMixer* _mixer = nullptr;  // null when invalid
  koArray<koString> _shapeNames;      // names of shapes 0 .. count-1 at construction
};
