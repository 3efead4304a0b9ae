// The frame draw filter's property page: on switch, shape, position,
// pointer input switch, size, colour and thickness. Controls are named
// after their dialog ids ("c1006", ...).
#pragma once

#include "draw_page.h"
#include "IvzDrawFrame.h"

struct DrawFramePageValues {
  bool on = true;
  int frameType = 0;
  int x = 0, y = 0;
  bool pointerInDisable = false;
  unsigned width = 100, height = 100;
  BYTE red = 255, green = 255, blue = 255;
  unsigned thickness = 1;

  static void read(IvzDrawFrame* f, DrawFramePageValues& v);
  static void write(IvzDrawFrame* f, const DrawFramePageValues& v);
};

class CDrawFramePage final : public DrawPropertyPage<IvzDrawFrame, DrawFramePageValues> {
 public:
  CDrawFramePage();
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {320, 260}; }
};
