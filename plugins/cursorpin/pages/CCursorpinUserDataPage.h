// CCursorpinUserDataPage: the user data, edited as text.
#pragma once

#include <cstdint>

#include "cursorpin_page.h"
#include "PointerRecord.h"

// Holds the user data as raw bytes plus the length given to the filter.
class CCursorpinUserDataPage final : public CursorpinPage {
 public:
  // Characters kept from the editor; the byte limit of the buffer still applies after conversion.
  static constexpr int kMaxEditCharacters = 1023;

  CCursorpinUserDataPage();

 protected:
  void readSettings(IvzCursorpin* filter) override;
  QWidget* buildWidget(QWidget* parent) override;
  void writeSettings(IvzCursorpin* filter) override;

 private:
  std::uint8_t _data[PointerRecord::kUserDataSize] = {};
  // Bytes passed to setUserData, counting the terminator when it fits.
  std::uint32_t _length = 0;
};
