// Every property page of both filters opens in the property frame and Apply
// changes the filter. Filters and pages come from the plug-in modules.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <atomic>
#include <functional>

#include "netns_test.h"
#include "test_group.h"
#include "com_object.h"
#include "com_ptr.h"
#include "module.h"
#include "gui_app.h"
#include "IvzInflux.h"
#include "IvzOutflux.h"
#include "property_frame.h"
#include "runtime.h"

namespace {

using namespace platform::com;

// Registers a plug-in module through its own entry point.
void registerModule(const char* path) {
  void* module = dlopen(path, RTLD_NOW);
  // An ASSERT failure here returns from this helper only; the calling test goes on.
  ASSERT_NE(module, nullptr) << dlerror();
  // The module registers its own classes, so the test can then create filters and pages by CLSID
  // alone.
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);
}

// One row: the page class, which filter to create, an edit made to the page's controls, and a
// check run on the filter after Apply.
struct PageCase {
  const char* name;
  CLSID page;
  bool influx;
  std::function<void(QWidget*)> edit;        // changes the page's controls
  std::function<bool(IUnknown*)> applied;    // the filter shows the change
};
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

// Controls are found by object name; EXPECT rather than ASSERT records a missing one and hands
// back null.
template <class W>
W* child(QWidget* page, const char* id) {
  W* w = page->findChild<W*>(id);
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Each call queries the filter afresh for its interface.
ComPtr<IvzOutflux> out(IUnknown* u) { return ComPtr<IUnknown>(u).as<IvzOutflux>(); }
ComPtr<IvzInflux> in(IUnknown* u) { return ComPtr<IUnknown>(u).as<IvzInflux>(); }

class PropertyPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(PropertyPages, OpensInTheFrameAndApplyChangesTheFilter) {
  SKIP_OUTSIDE_NETNS();  // the filters open their sockets
  const PageCase& c = GetParam();
  auto app = vz_gui_test::makeApplication();
  // Static, so the modules are registered once per process by whichever row runs first, and every
  // later row reuses them.
  static bool registered = false;
  if (!registered) {
    registerModule(VZ_OUTFLUX_MODULE);
    registerModule(VZ_INFLUX_MODULE);
    registered = true;
  }
  ComPtr<IUnknown> filter;
  ASSERT_EQ(CoCreateInstance(c.influx ? CLSID_Influx : CLSID_Outflux, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             filter.putVoid()),
            S_OK);
  IUnknown* object = filter.get();
  if (c.influx) {
    // A group of the test's own: another test's sender on the filter's
    // default group would be a last sender the rejection page could add.
    ASSERT_EQ(in(object)->setAddress(testGroup().c_str()), S_OK);
    // The rejection page starts with this one entry; the InfluxReject row expects it and then
    // removes it.
    in(object)->addRejectionAddress("198.18.0.77");
  }
  bool shown = false;
  // The frame runs modally, so this callback must make the edit, press Apply and close the dialog
  // itself, or the frame call would not return.
  vz_gui_test::whenShown<QDialog>([&](QDialog* d) {
    shown = true;
    // Only one page CLSID is passed, so the first tab is that page.
    QWidget* page = d->findChild<QTabWidget*>()->widget(0);
    c.edit(page);
    QPushButton* apply = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
    // An enabled Apply shows that the edit marked the page as changed.
    EXPECT_TRUE(apply->isEnabled());
    apply->click();
    // Cancel after Apply only closes the frame; the applied change stays.
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  IUnknown* objects[] = {object};
  // Owner 0 at position 10,10, no caption, one object and one page.
  EXPECT_EQ(OleCreatePropertyFrame(0, 10, 10, nullptr, 1, objects, 1, &c.page, 0, 0, nullptr), S_OK);
  // Without this, a frame that never showed would let a check such as the bad-port row's pass on
  // untouched values.
  EXPECT_TRUE(shown);
  EXPECT_TRUE(c.applied(object)) << c.name;
}

void setText(QWidget* page, const char* id, const char* text) { child<QLineEdit>(page, id)->setText(text); }

INSTANTIATE_TEST_SUITE_P(
    All, PropertyPages,
    ::testing::Values(
        PageCase{"OutfluxCom", CLSID_OutfluxComProp, false,
                 [](QWidget* p) { setText(p, "1006", "9123"); },
                 [](IUnknown* u) {
                   unsigned short port = 0;
                   out(u)->getPort(&port);
                   // The page's "1006" field is the port: 9123 typed in reads back as 9123.
                   return port == 9123;
                 }},
        // A port outside 1..65535 is refused: Apply fails, nothing changes.
        PageCase{"OutfluxComBadPort", CLSID_OutfluxComProp, false,
                 [](QWidget* p) {
                   // 70000 is above 65535, so Apply is refused even though the TTL of 4 beside it
                   // is valid.
                   setText(p, "1006", "70000");
                   setText(p, "1007", "4");
                 },
                 [](IUnknown* u) {
                   unsigned short port = 0;
                   ULONG ttl = 0;
                   out(u)->getPort(&port);
                   out(u)->getTimeToLive(&ttl);
                   // Both fields keep the values the filter started with: one bad field blocks the
                   // whole Apply.
                   return port == 8000 && ttl == 1;
                 }},
        PageCase{"OutfluxMedia", CLSID_OutfluxMediaProp, false,
                 [](QWidget* p) {
                   child<QAbstractButton>(p, "1020")->click();  // video
                   // Choosing video enables combo 1025 and disables combo 1027.
                   EXPECT_TRUE(child<QComboBox>(p, "1025")->isEnabled());
                   EXPECT_FALSE(child<QComboBox>(p, "1027")->isEnabled());
                   child<QComboBox>(p, "1025")->setCurrentIndex(17);  // "all"
                 },
                 [](IUnknown* u) {
                   int kind = -1, resolution = -1;
                   out(u)->getMediaType(&kind);
                   out(u)->getVideoResolution(&resolution);
                   // The combo's index passes straight through: index 17 reads back as resolution
                   // 17, with kind 0 for video.
                   return kind == 0 && resolution == 17;
                 }},
        PageCase{"OutfluxFrame", CLSID_OutfluxFrameProp, false,
                 [](QWidget* p) {
                   EXPECT_EQ(child<QLineEdit>(p, "1011")->text(), "10240");
                   setText(p, "1011", "2048");
                 },
                 [](IUnknown* u) {
                   unsigned rate = 0;
                   out(u)->getMaximumTransmissionRate(&rate);
                   // The page shows 10240 at first, and 2048 entered reads back as 2048 × 1024 =
                   // 2097152.
                   return rate == 2097152;
                 }},
        PageCase{"OutfluxUser", CLSID_OutfluxUserProp, false,
                 [](QWidget* p) { child<QPlainTextEdit>(p, "1010")->setPlainText("abc"); },
                 [](IUnknown* u) {
                   BYTE data[64] = {};
                   unsigned length = 0;
                   out(u)->getUserData(data, &length);
                   // "abc" is stored with its terminator, giving a length of 4 and a zero at
                   // data[3].
                   return length == 4 && data[2] == 'c' && data[3] == 0;
                 }},
        PageCase{"OutfluxUserLong", CLSID_OutfluxUserProp, false,
                 [](QWidget* p) { child<QPlainTextEdit>(p, "1010")->setPlainText(QString(100, 'x')); },
                 [](IUnknown* u) {
                   BYTE data[64] = {};
                   unsigned length = 0;
                   out(u)->getUserData(data, &length);
                   // One hundred characters are cut to a length of 64.
                   return length == 64;
                 }},
        PageCase{"InfluxCom", CLSID_InfluxComProp, true,
                 [](QWidget* p) { setText(p, "1007", "7"); },
                 [](IUnknown* u) {
                   ULONG ttl = 0;
                   in(u)->getTimeToLive(&ttl);
                   return ttl == 7;
                 }},
        PageCase{"InfluxComBadTtl", CLSID_InfluxComProp, true,
                 [](QWidget* p) { setText(p, "1007", "256"); },
                 [](IUnknown* u) {
                   ULONG ttl = 0;
                   in(u)->getTimeToLive(&ttl);
                   // 256 is refused and the TTL stays 1.
                   return ttl == 1;
                 }},
        PageCase{"InfluxMedia", CLSID_InfluxMediaProp, true,
                 [](QWidget* p) {
                   // The type buttons stay disabled while the media type is taken on connect.
                   EXPECT_FALSE(child<QAbstractButton>(p, "1021")->isEnabled());
                   child<QAbstractButton>(p, "1068")->click();  // off: the type controls open
                   EXPECT_TRUE(child<QAbstractButton>(p, "1021")->isEnabled());
                   child<QAbstractButton>(p, "1021")->click();  // audio
                 },
                 [](IUnknown* u) {
                   bool on = true;
                   int kind = -1;
                   in(u)->getEnableConnectReceiveMediaType(&on);
                   in(u)->getMediaType(&kind);
                   // Kind 1 is audio; the connect flag must be off as well.
                   return !on && kind == 1;
                 }},
        PageCase{"InfluxFrame", CLSID_InfluxFrameProp, true,
                 [](QWidget* p) { child<QComboBox>(p, "1071")->setCurrentIndex(2); },
                 [](IUnknown* u) {
                   int mode = 0;
                   in(u)->getTimeStampMode(&mode);
                   return mode == 2;
                 }},
        PageCase{"InfluxReject", CLSID_InfluxRejectProp, true,
                 [](QWidget* p) {
                   // The filter listens on the test's own group, so there is no last sender to add
                   // and the list keeps the one address set above.
                   child<QPushButton>(p, "1030")->click();  // nothing received: the list stays
                   EXPECT_EQ(child<QListWidget>(p, "1028")->count(), 1);
                   child<QPushButton>(p, "1031")->click();
                   // With the list empty, the remove button disables itself.
                   EXPECT_FALSE(child<QPushButton>(p, "1031")->isEnabled());
                 },
                 [](IUnknown* u) {
                   unsigned n = 1;
                   in(u)->getNumRejectionAddress(&n);
                   return n == 0;
                 }},
        PageCase{"InfluxAddInfo", CLSID_InfluxAddInfoProp, true,
                 [](QWidget* p) {
                   // The page shows 1.000 at first; only the x value that was edited is checked.
                   EXPECT_EQ(child<QLineEdit>(p, "1057")->text(), "1.000");
                   setText(p, "1055", "0.5");
                 },
                 [](IUnknown* u) {
                   float x = 0, y = 0;
                   in(u)->getVideoPosition(&x, &y);
                   return x == 0.5f;
                 }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
