// CLoudplotPage: the volume graph's property page. Two scrolling graphs, left
// and right channel, one series per connected input; a display time chosen
// from six, which sets the graphs' pace and the filter's evaluation time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "audio_property_page.h"
#include "IvzLoudplot.h"

class zeGraphWindow;

class CLoudplotPage : public AudioPropertyPage {
 public:
  // One row of the display-time table.
  struct DisplayTime {
    const char* label;
    int timerPeriod;     // ms between two points
    int evaluationTime;  // ms, handed to the filter
    int steps;           // points across the graph
  };
  static constexpr int kDisplayTimes = 6;
  static const std::array<DisplayTime, kDisplayTimes> kDisplayTable;
  // The colour of series i.
  static const uint8_t* seriesColor(int index);
  // A display-time index held within the table.
  static int tableIndex(int32_t displayTime);

  CLoudplotPage();
  ~CLoudplotPage() override;

 protected:
  HRESULT connect(IUnknown* object) override;
  HRESULT disconnect() override;
  QWidget* createContent(QWidget* parent) override;
  HRESULT apply() override;
  void deactivate() override;

 private:
  struct Widgets;

  void applyDisplayTime();
  void addPoints();

  platform::com::ComPtr<IvzLoudplot> _filter;
  platform::com::ComPtr<IvzLoudplotDisplay> _display;
  int32_t _displayTime = 0;  // the page's copy
  bool _paused = false;
  std::unique_ptr<Widgets> _widgets;
};
