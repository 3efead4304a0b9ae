// The non-linear zoom plug-in (Bulgelens) as member functions of its
// control interface; without the plug-in getters answer 0 (mask size 1, 1)
// and setters do nothing.
#pragma once

#include "vzFilter.h"

class IvzBulgelens;

class GRAPHERY_API vzBulgelensFilter : public vzFilter {
  KO_CLASS_INFO(vzBulgelensFilter, vzFilter)

 public:
  explicit vzBulgelensFilter(const koString& name);

  int getOutputVideoResolution() const;
  void setOutputVideoResolution(int code);
  int getMask() const;
  void setMask(int mask);
  void getMaskSize(unsigned& width, unsigned& height) const;
  void setMaskSize(unsigned width, unsigned height);

 protected:
  ~vzBulgelensFilter() override;

 private:
  IvzBulgelens* _bulgelens = nullptr;  // null when invalid
};
