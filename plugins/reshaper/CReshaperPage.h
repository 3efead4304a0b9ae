// The format transformer's property page: accepted input size and colour
// format, output size, each with a Default button. Every change goes to the
// filter at once; closing without Apply restores the applied values.
// Controls are named after their dialog ids ("c1003", ...).
#pragma once

#include "filter_property_page.h"
#include "IvzReshaper.h"

struct ReshaperPageValues {
  int inputResolution = 16;
  int inputColour = 4;
  int outputResolution = 0;

  static void read(IvzReshaper* f, ReshaperPageValues& v);
  static void write(IvzReshaper* f, const ReshaperPageValues& v);
};

class CReshaperPage final : public FilterPropertyPage<IvzReshaper, ReshaperPageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {300, 200}; }
};
