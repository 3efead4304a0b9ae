// The pointer mixer's property page: window position and size, shape size,
// phrase font size, and the list of pointer shapes with their origins.
#pragma once

#include "filter_property_page.h"
#include "IvzPointerMixer.h"

struct PointerMixerPageValues {
  float x = 0, y = 0, width = 0, height = 0;
  int shapeSize = 0;
  int phraseFontSize = 0;

  static void read(IvzPointerMixer* f, PointerMixerPageValues& v);
  static void write(IvzPointerMixer* f, const PointerMixerPageValues& v);
};

class CPointerMixerPage final : public FilterPropertyPage<IvzPointerMixer, PointerMixerPageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {420, 320}; }
};
