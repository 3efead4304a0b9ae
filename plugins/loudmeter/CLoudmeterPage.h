// CLoudmeterPage: the volume indicator's property page. Two level bars
// (0 dB at the top, -30 dB at the bottom), the connected format, and the
// evaluation time, which Apply hands to the filter.
#pragma once

#include <cstdint>
#include <memory>

#include "audio_property_page.h"
#include "IvzLoudmeter.h"

class CLoudmeterPage : public AudioPropertyPage {
 public:
  CLoudmeterPage();
  ~CLoudmeterPage() override;

  // What an edited evaluation time becomes: 1..500 ms (a negative entry, read
  // unsigned, gives 500).
  static uint32_t evaluationTimeOf(const char* text);
  // A bar's position for a level: level / 100 + 30, within 0..30.
  static int barPositionOf(int16_t level);

 protected:
  HRESULT connect(IUnknown* object) override;
  HRESULT disconnect() override;
  QWidget* createContent(QWidget* parent) override;
  HRESULT apply() override;
  void deactivate() override;

 private:
  struct Widgets;

  void showLevels();
  void showFormat();

  platform::com::ComPtr<IvzLoudmeter> _filter;
  uint32_t _evaluationTime = 20;  // the page's copy
  std::unique_ptr<Widgets> _widgets;
};
