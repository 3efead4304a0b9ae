// The frame draw plug-in as member functions of its control interface.
// Without the plug-in getters answer 0 or false, the two-value getters and
// the colour getter leave the caller's values untouched, and setters do
// nothing.
#pragma once

#include "vzFilter.h"

class IvzDrawFrame;

class GRAPHERY_API vzDrawFrameFilter : public vzFilter {
  KO_CLASS_INFO(vzDrawFrameFilter, vzFilter)

 public:
  explicit vzDrawFrameFilter(const koString& name);

  bool getFrameOn() const;
  void setFrameOn(bool on);
  int getFrameType() const;
  void setFrameType(int type);
  bool getPointerInDisable() const;
  void setPointerInDisable(bool disable);
  void getPosition(int& x, int& y) const;
  void setPosition(int x, int y);
  void getSize(unsigned& width, unsigned& height) const;
  void setSize(unsigned width, unsigned height);
  void getColor(unsigned char& r, unsigned char& g, unsigned char& b) const;
  void setColor(unsigned char r, unsigned char g, unsigned char b);
  unsigned getThickness() const;
  void setThickness(unsigned thickness);

 protected:
  ~vzDrawFrameFilter() override;

 private:
  IvzDrawFrame* _drawFrame = nullptr;  // null when invalid
};
