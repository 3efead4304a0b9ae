// CCursorpinBasicPage: output period, pointer shape and colour, normalisation,
// and a live monitor of the filter's record refreshed every 50 ms.
#pragma once

#include <cstdint>

#include "cursorpin_page.h"

class CCursorpinBasicPage final : public CursorpinPage {
 public:
  CCursorpinBasicPage();

 protected:
  void readSettings(IvzCursorpin* filter) override;
  QWidget* buildWidget(QWidget* parent) override;
  void writeSettings(IvzCursorpin* filter) override;

 private:
  std::uint32_t _period = 0;
  std::int16_t _shape = 0;
  std::uint8_t _color[3] = {};
  float _origin[2] = {};
  float _size[2] = {};
};
