// The caption draw filter's property page: the on switch, the caption and
// the font size. Controls are named after their dialog ids ("c1028", ...).
#pragma once

#include "draw_page.h"
#include "IvzDrawCaption.h"

struct DrawCaptionPageValues {
  bool on = true;
  char caption[IvzDrawCaption::kCaptionSize] = {};
  unsigned fontSize = 16;

  static void read(IvzDrawCaption* f, DrawCaptionPageValues& v);
  static void write(IvzDrawCaption* f, const DrawCaptionPageValues& v);
};

class CDrawCaptionPage final : public DrawPropertyPage<IvzDrawCaption, DrawCaptionPageValues> {
 public:
  CDrawCaptionPage();
  QWidget* CreateWidget(QWidget* parent) override;
  // What the caption field's text becomes: at most 127 bytes, cut at a
  // character boundary.
  static std::string captionOf(const std::string& utf8);

 protected:
  SIZE pageSize() const override { return {300, 160}; }
};
