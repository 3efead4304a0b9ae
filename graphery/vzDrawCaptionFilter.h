// The caption draw plug-in as member functions of its control interface;
// the caption is cached. Without the plug-in getters answer 0 or false and
// setters do nothing (setCaption included: the cache keeps its value).
#pragma once

#include "vzFilter.h"

class IvzDrawCaption;

class GRAPHERY_API vzDrawCaptionFilter : public vzFilter {
  KO_CLASS_INFO(vzDrawCaptionFilter, vzFilter)

 public:
  explicit vzDrawCaptionFilter(const koString& name);

  bool getCaptionOn() const;
  void setCaptionOn(bool on);
  const koString& getCaption() const { return _caption; }
  void setCaption(const koString& caption);
  unsigned getFontSize() const;
  void setFontSize(unsigned size);

 protected:
  ~vzDrawCaptionFilter() override;

 private:
  IvzDrawCaption* _drawCaption = nullptr;  // null when invalid
  koString _caption;
};
