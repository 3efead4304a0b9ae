// The non-linear zoom's property page: output size, mask type and size,
// position and the pointer input switch. Controls are named after their
// dialog ids ("c1004", ...).
#pragma once

#include "filter_property_page.h"
#include "IvzBulgelens.h"

struct BulgelensPageValues {
  int outputCode = 0;
  int mask = 0;
  int x = 0, y = 0;
  int maskWidth = 0, maskHeight = 0;
  bool pointerInDisable = false;

  static void read(IvzBulgelens* f, BulgelensPageValues& v);
  static void write(IvzBulgelens* f, const BulgelensPageValues& v);
};

class CBulgelensProp final : public FilterPropertyPage<IvzBulgelens, BulgelensPageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {452, 326}; }
};
