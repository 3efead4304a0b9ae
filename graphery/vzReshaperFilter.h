// The video format transformer plug-in (Reshaper) as member functions of its
// control interface; without the plug-in getters answer 0 and setters do
// nothing. Resolutions and colours are the plug-in's codes.
#pragma once

#include "vzFilter.h"

class IvzReshaper;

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

 protected:
  ~vzReshaperFilter() override;

 private:
  IvzReshaper* _reshaper = nullptr;  // null when invalid
};
