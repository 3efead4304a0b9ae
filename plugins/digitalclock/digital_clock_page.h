// The digital clock's property page: resolution, frame rate, font size,
// font and background colours, header and footer texts. Every change goes
// to the filter at once.
#pragma once

#include <string>

#include "filter_property_page.h"
#include "IvzDigitalClock.h"

struct DigitalClockPageValues {
  int resolution = 0;
  int frameRate = 0;
  int fontSize = 0;
  unsigned char fontColour[3] = {};
  unsigned char background[3] = {};
  std::string header;
  std::string footer;

  static void read(IvzDigitalClock* f, DigitalClockPageValues& v);
  static void write(IvzDigitalClock* f, const DigitalClockPageValues& v);
};

class CDigitalClockPage final : public FilterPropertyPage<IvzDigitalClock, DigitalClockPageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {420, 300}; }
};
