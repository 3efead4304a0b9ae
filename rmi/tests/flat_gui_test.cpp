// A GUI test as varzel_gui_test builds it: Qt code in the proxy's build
// against the recording fake, with the application fixture.
#include <QLabel>

#include "flat_fake.h"
#include "gui_app.h"
#include "tessel_flat.h"

namespace {

class FlatGui : public vz_gui_test::AppTest {};

TEST_F(FlatGui, WidgetsShowWhatTheFakeAnswers) {
  flat_fake::reset();
  flat_fake::setResult("TesselGetAddress", {"239.7.7.7"});
  QLabel label(TesselGetAddress());
  TesselQuit();  // the proxy's entry: this code is built as a panel program
  EXPECT_EQ(label.text(), "239.7.7.7");
  EXPECT_EQ(flat_fake::count("TesselQuit"), 1u);
  flat_fake::reset();
}

}  // namespace
