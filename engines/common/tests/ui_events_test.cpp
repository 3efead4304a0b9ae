// The UI callback holder and the "ResizeForm" datum.
#include "ui_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UiEvents, ResizeFormDatumCarriesBothSizes) {
  // The zero and all-ones extremes on each axis check that neither size spills into the other.
  const unsigned sizes[][2] = {{352, 288}, {0, 0}, {1920, 1080}, {0xFFFFFFFFu, 1}, {1, 0xFFFFFFFFu}};
  for (const auto& s : sizes) {
    // Both start at 7, so a size left unwritten fails, even for the {0, 0} row.
    unsigned w = 7, h = 7;
    engines::resizeFormSize(engines::resizeFormDatum(s[0], s[1]), w, h);
    EXPECT_EQ(w, s[0]);
    EXPECT_EQ(h, s[1]);
  }
}

// Appends "event:datum" to the vector passed as user, so the test can compare the order and data
// of the raises.
int record(const char* event, std::intptr_t datum, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(std::string(event) + ":" + std::to_string(datum));
  return 0;
}

TEST(UiEvents, TimerPauseBracketsItsScope) {
  std::vector<std::string> events;
  engines::UiCallback callback;
  { engines::TimerPause pause(callback); }  // no callback yet: nothing
  // Registered only after the first pause, which therefore must have added nothing.
  callback.set(&record, &events);
  {
    engines::TimerPause pause(callback);
    callback.raise(engines::kResizeForm, 5);
  }
  // The stop comes before the raise, and the start comes when the pause leaves its scope. Both
  // carry the default datum 0.
  EXPECT_EQ(events, (std::vector<std::string>{"TimerStop:0", "ResizeForm:5", "TimerStart:0"}));
}

}  // namespace
