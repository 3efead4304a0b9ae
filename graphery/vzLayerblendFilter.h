// The overlay mixer plug-in (Layerblend) as member functions of its control
// interface; without the plug-in getters answer 0 and setters do nothing.
#pragma once

#include "vzFilter.h"

class IvzLayerblend;

class GRAPHERY_API vzLayerblendFilter : public vzFilter {
  KO_CLASS_INFO(vzLayerblendFilter, vzFilter)

 public:
  explicit vzLayerblendFilter(const koString& name);

  int getFrameRate() const;
  void setFrameRate(int value);
  int getMask() const;
  void setMask(int value);
  int getBlending() const;
  void setBlending(int value);

 protected:
  ~vzLayerblendFilter() override;

 private:
  IvzLayerblend* _layerblend = nullptr;  // null when invalid
};
