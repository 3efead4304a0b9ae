// The overlay mixer's property page: time-stamp source, zero and offset,
// frame rate, mask, blending, grid, position and the pointer input switch.
// Controls are named after their dialog ids ("c1008", ...).
#pragma once

#include "filter_property_page.h"
#include "IvzLayerblend.h"

struct LayerblendPageValues {
  int timestampSource = 0;
  bool timestampZero = false;
  int timestampOffset = 0;
  int frameRate = 0;
  int mask = 0;
  int blending = 0;
  int x = 0, y = 0;
  bool pointerInDisable = false;
  int gridX = 0, gridY = 0;

  static void read(IvzLayerblend* f, LayerblendPageValues& v);
  static void write(IvzLayerblend* f, const LayerblendPageValues& v);
};

class CLayerblendProp final : public FilterPropertyPage<IvzLayerblend, LayerblendPageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {790, 300}; }
};
