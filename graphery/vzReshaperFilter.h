// The video format transformer plug-in (Reshaper) as member functions of its
// control interfaces; without the plug-in getters answer 0 and setters do
// nothing. Resolutions and colours are the plug-in's codes.
#pragma once

#include "vzFilter.h"

class IvzReshaper;
class IvzReshaperFrameSize;

class GRAPHERY_API vzReshaperFilter : public vzFilter {
  KO_CLASS_INFO(vzReshaperFilter, vzFilter)

 public:
  explicit vzReshaperFilter(const koString& name);

  int getInputVideoResolution() const;
  void setInputVideoResolution(int value);
  int getInputVideoColor() const;
  void setInputVideoColor(int value);
  int getOutputVideoResolution() const;
  void setOutputVideoResolution(int value);
  int getActualInputVideoResolution() const;
  int getActualInputVideoColor() const;
  int getActualOutputVideoResolution() const;
  // A frame size of any width and height in place of the output code; 0 x 0
  // goes back to the code.
  void setOutputVideoSize(int width, int height);
  // The size the output gives now (the connected input's for Through); 0 x 0
  // when none is known.
  void getActualOutputVideoSize(int& width, int& height) const;

 protected:
  ~vzReshaperFilter() override;

 private:
  IvzReshaper* _reshaper = nullptr;  // null when invalid
  IvzReshaperFrameSize* _frameSize = nullptr;  // null when invalid
};
