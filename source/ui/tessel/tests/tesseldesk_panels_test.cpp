// Tesseldesk's panels over the fake as the engine: one made inside each
// add, handing its window to the engine; a failed add takes its panel
// along; removals, resizes and the selection, also from the video
// selection dialog.
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <thread>

#include "TVideoSelectionForm.h"
#include "tessel_program.h"
#include "video_panels.h"

namespace tesselui_test {
namespace {

class DeskPanels : public TesselProgram {
 protected:
  VideoScrollBox& box() { return *_form->VideoRenderBaseScrollBox; }
  std::vector<QString> panelAddresses() {
    std::vector<QString> addresses;
    for (VideoPanel* panel : box().panels()) addresses.push_back(panel->AddressLabel->text());
    return addresses;
  }
  void add(std::initializer_list<const char*> addresses) {
    for (const char* address : addresses) ASSERT_TRUE(_form->AddReceiver(address)) << address;
  }
  // A panel of `rule` (its video and the room around it), as wide as its
  // address and the longest English status line need where the video
  // leaves less.
  static QSize fitted(const VideoPanel* panel, QSize rule) {
    const QFontMetrics metrics = panel->StatusLabel->fontMetrics();
    const int texts = std::max(metrics.horizontalAdvance("Status: No Data Received"),
                               metrics.horizontalAdvance(panel->AddressLabel->text()));
    return {std::max(rule.width(), texts), rule.height()};
  }
  // Where the second panel of a row starts.
  QPoint second() { return {15 + box().panel(0)->width() + 10, 15}; }
};

TEST_F(DeskPanels, AnAddMakesAPanelAndHandsItsWindowToTheEngine) {
  start("en");
  FakeStreams& fake = streams();
  add({"239.1.1.1", "239.1.1.2"});
  ASSERT_EQ(box().panels().size(), 2u);
  ASSERT_EQ(fake.windows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    VideoPanel* panel = box().panel(static_cast<int>(i));
    EXPECT_NE(fake.windows[i], 0u);
    EXPECT_EQ(fake.windows[i], panel->nativeId());
    EXPECT_EQ(panel->size(), fitted(panel, {100, 100}));
    EXPECT_TRUE(panel->isVisible());
  }
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"Address: 239.1.1.1", "Address: 239.1.1.2"}));
  // Bottom up: status, address, caption.
  VideoPanel* panel = box().panel(0);
  EXPECT_EQ(panel->StatusLabel->text(), "Status:");
  EXPECT_EQ(panel->CaptionLabel->text(), "Caption:");
  EXPECT_GT(panel->StatusLabel->y(), panel->AddressLabel->y());
  EXPECT_GT(panel->AddressLabel->y(), panel->CaptionLabel->y());
  EXPECT_LE(panel->StatusLabel->geometry().bottom(), panel->height());
  // Laid out in a row.
  EXPECT_EQ(box().panel(0)->pos(), QPoint(15, 15));
  EXPECT_EQ(box().panel(1)->pos(), second());
}

// Panel i stays stream i's: the panel of an add the engine refused goes,
// also when the add was one of a settings file's.
TEST_F(DeskPanels, AFailedAddTakesItsPanelAlong) {
  start("en");
  FakeStreams& fake = streams();
  fake.refused = {"239.1.1.2"};
  add({"239.1.1.1"});
  BoxSeen box;
  answerNextBox(box);
  EXPECT_FALSE(_form->AddReceiver("239.1.1.2"));
  EXPECT_EQ(box.text, "The addition of video reception went wrong.");
  add({"239.1.1.3"});
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"Address: 239.1.1.1", "Address: 239.1.1.3"}));

  // A settings file: every stream removed, then each added; the second fails.
  flat_fake::setAnswer("TesselReadIniFile", [&fake](const Values&) -> Values {
    while (!fake.streams.empty()) TesselRemoveMediaReceiver(0);
    for (const char* address : {"239.1.2.1", "239.1.1.2", "239.1.2.3"}) TesselAddMediaReceiver(address);
    return {1};
  });
  ASSERT_TRUE(TesselReadIniFile("/streams.ini"));
  _form->TrimVideoPanels();  // what the read command does after the read
  EXPECT_EQ(fake.streams, (std::vector<std::string>{"239.1.2.1", "239.1.2.3"}));
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"Address: 239.1.2.1", "Address: 239.1.2.3"}));
}

TEST_F(DeskPanels, ARemovalTakesOutThePanelOfItsIndex) {
  start("en");
  streams();
  add({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  VideoPanel* last = box().panel(2);
  ASSERT_TRUE(_form->RemoveReceiver(1));
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"Address: 239.1.1.1", "Address: 239.1.1.3"}));
  EXPECT_EQ(box().panel(1), last);
  EXPECT_EQ(last->pos(), second());  // laid out again
  // An index without a panel (a late event) changes nothing.
  flat_fake::raise("RemoveMediaReceiver", 5);
  flat_fake::raise("RemoveMediaReceiver", -1);
  EXPECT_EQ(box().panels().size(), 2u);
}

// A panel is its video plus 20 x 50; without a video size, or with one
// beyond any picture, 100 x 100; never narrower than its texts.
TEST_F(DeskPanels, ResizePanelFitsThePanelToItsVideo) {
  const struct {
    int width, height;
    QSize panel;
  } cases[] = {{320, 240, {340, 290}},   {128, 96, {148, 146}},     {0, 0, {100, 100}},
               {1, 240, {100, 100}},     {320, 1, {100, 100}},      {2, 2, {22, 52}},
               {8192, 2, {8212, 52}},    {8193, 240, {100, 100}},   {320, 8193, {100, 100}},
               {30000, 30000, {100, 100}}};
  start("en");
  streams();
  add({"239.1.1.1", "239.1.1.2"});
  for (const auto& c : cases) {
    flat_fake::clearCalls();
    flat_fake::setResult("TesselGetMediaReceiverVideoSize", {c.width, c.height});
    flat_fake::raise("ResizePanel", 1);
    EXPECT_EQ(box().panel(1)->size(), fitted(box().panel(1), c.panel)) << c.width << " x " << c.height;
    EXPECT_EQ(flat_fake::lastCall("TesselSetMediaReceiverVideoPosition"), (Values{1, 10, 10}));
    EXPECT_EQ(flat_fake::lastCall("TesselGetMediaReceiverVideoSize"), (Values{1}));
    EXPECT_EQ(box().panel(0)->size(), fitted(box().panel(0), {100, 100}));
  }
  // An index without a panel: nothing is asked.
  flat_fake::clearCalls();
  flat_fake::raise("ResizePanel", 2);
  EXPECT_EQ(flat_fake::count("TesselGetMediaReceiverVideoSize"), 0u);

  // "ResizePanelAll" fits every panel, then lays them out once.
  flat_fake::setResult("TesselGetMediaReceiverVideoSize", {128, 96});
  flat_fake::raise("ResizePanelAll", 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(box().panel(i)->size(), QSize(148, 146)) << i;
  EXPECT_EQ(box().panel(1)->pos(), QPoint(173, 15));
}

// A panel shows its address and each state whole, with a video too small
// for them or none, in either language and after a change to the other.
TEST_F(DeskPanels, PanelTextsShowWholeInBothLanguages) {
  start("ja");
  streams();
  add({"234.5.6.7", "ff15::1234:5678:9abc:def0", "239.1.1.3"});
  flat_fake::setAnswer("TesselGetMediaReceiverVideoSize", [](const Values& a) -> Values {
    return std::get<std::int64_t>(a.at(0)) == 2 ? Values{2, 2} : Values{0, 0};
  });
  flat_fake::raise("ResizePanelAll", 0);
  for (int code : {0, 1, 0}) {
    language().menuItemClick(language().getMenuItem(code));
    const TesselLanguage& l = language();
    for (VideoPanel* panel : box().panels()) {
      const QString address = panel->AddressLabel->text();
      SCOPED_TRACE(address.toStdString());
      EXPECT_GE(panel->AddressLabel->width(), panel->AddressLabel->fontMetrics().horizontalAdvance(address));
      for (int state : {l.DW_SOCKETERROR, l.DW_STATUSRECEIVE, l.DW_STATUSSTOP}) {
        const QString line = "Status: " + message(state);
        EXPECT_GE(panel->StatusLabel->width(), panel->StatusLabel->fontMetrics().horizontalAdvance(line))
            << line.toStdString();
      }
    }
  }
}

// "ResizePanel" comes on a stream's event thread: the callback returns at
// once and the GUI thread resizes. "AddMediaReceiver" from elsewhere gets no panel.
TEST_F(DeskPanels, EventsFromOtherThreadsAreHandedToTheGuiThread) {
  start("en");
  streams();
  add({"239.1.1.1"});
  flat_fake::setResult("TesselGetMediaReceiverVideoSize", {320, 240});
  AddMediaReceiverInfo info{"239.9.9.9", 0};
  std::thread engine([&info] {
    flat_fake::raise("ResizePanel", 0);
    flat_fake::raise("TimerStop", 0);
    flat_fake::raise("AddMediaReceiver", reinterpret_cast<std::intptr_t>(&info));
  });
  engine.join();
  EXPECT_TRUE(_form->MultiReceiverTimer.paused());  // at once
  EXPECT_EQ(info.window, 0u);
  EXPECT_EQ(box().panel(0)->size(), fitted(box().panel(0), {100, 100}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return box().panel(0)->size() == QSize(340, 290); }, 2000));
  EXPECT_EQ(box().panels().size(), 1u);
  flat_fake::raise("TimerStart", 0);
  EXPECT_FALSE(_form->MultiReceiverTimer.paused());
}

TEST_F(DeskPanels, ClicksSelectAPanelOrNone) {
  start("en");
  streams();
  add({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  auto selectedOnes = [this] {
    std::vector<int> selected;
    for (int i = 0; i < static_cast<int>(box().panels().size()); ++i)
      if (box().panel(i)->selected()) selected.push_back(i);
    return selected;
  };

  QTest::mouseClick(box().panel(1), Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(dm().SelectedIndex, 1);
  EXPECT_EQ(selectedOnes(), std::vector<int>{1});
  EXPECT_EQ(box().panel(1)->palette().color(QPalette::Window), highlight);
  EXPECT_EQ(box().panel(1)->StatusLabel->palette().color(QPalette::WindowText), QColor(Qt::yellow));
  EXPECT_EQ(box().panel(0)->StatusLabel->palette().color(QPalette::WindowText), QColor(Qt::black));

  // A label's click is its panel's.
  VideoPanel* third = box().panel(2);
  QTest::mouseClick(third, Qt::LeftButton, {}, third->CaptionLabel->geometry().center());
  EXPECT_EQ(dm().SelectedIndex, 2);
  EXPECT_EQ(selectedOnes(), std::vector<int>{2});

  // The empty area clears the selection.
  QTest::mouseClick(box().contents(), Qt::LeftButton, {}, QPoint(5, 200));
  EXPECT_EQ(dm().SelectedIndex, -1);
  EXPECT_TRUE(selectedOnes().empty());

  // From the video selection dialog; an index without panel does nothing.
  _form->SelectVideoPanel(0);
  EXPECT_EQ(dm().SelectedIndex, 0);
  EXPECT_EQ(selectedOnes(), std::vector<int>{0});
  _form->SelectVideoPanel(3);
  EXPECT_EQ(dm().SelectedIndex, 0);

  // A removal leaves the others' look and the selection alone.
  ASSERT_TRUE(_form->RemoveReceiver(2));
  EXPECT_EQ(dm().SelectedIndex, 0);
  EXPECT_EQ(selectedOnes(), std::vector<int>{0});
}

TEST_F(DeskPanels, SelectingAPanelScrollsItIntoView) {
  start("en");
  streams();
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(_form->AddReceiver("239.1.1." + QString::number(i)));
  QApplication::processEvents();
  VideoPanel* last = box().panel(11);
  const QRect visible = box().viewport()->rect();
  EXPECT_FALSE(visible.contains(QRect(last->mapTo(box().viewport(), QPoint(0, 0)), last->size())));
  _form->SelectVideoPanel(11);
  QApplication::processEvents();
  EXPECT_TRUE(visible.contains(QRect(last->mapTo(box().viewport(), QPoint(0, 0)), last->size())));
}

TEST_F(DeskPanels, VideoSelectionListsAndRemembersPositions) {
  start("en");
  streams();
  for (const char* address : {"239.1.1.1", "239.1.1.2", "239.1.1.3"}) ASSERT_TRUE(_form->AddReceiver(address));
  TVideoSelectionForm& dialog = *_form->VideoSelectionForm;
  dialog.show();
  auto fill = [&dialog](std::vector<TIndexStringEntry> captions, std::vector<TIndexStringEntry> addresses) {
    dialog.ClearEntries();
    for (const auto& e : captions) dialog.AddCaptionEntry(e.Index, e.Text);
    for (const auto& e : addresses) dialog.AddAddressEntry(e.Index, e.Text);
    dialog.RefreshLists();
  };
  fill({{0, "Lecture"}, {2, "Lab"}}, {{0, "239.1.1.1"}, {1, "239.1.1.2"}, {2, "239.1.1.3"}});
  EXPECT_EQ(dialog.SelectCaptionList->count(), 2);
  EXPECT_EQ(dialog.SelectAddressList->item(2)->text(), "239.1.1.3");
  EXPECT_EQ(dialog.SelectCaptionList->currentRow(), -1);
  // The focus selects nothing.
  dialog.activateWindow();
  dialog.SelectAddressList->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(dm().SelectedIndex, -1);

  // A click selects that entry's panel.
  QListWidget* captions = dialog.SelectCaptionList;
  QTest::mouseClick(captions->viewport(), Qt::LeftButton, {}, captions->visualItemRect(captions->item(1)).center());
  EXPECT_EQ(dialog.CaptionSelection, 1);
  EXPECT_EQ(dm().SelectedIndex, 2);
  EXPECT_TRUE(_form->VideoRenderBaseScrollBox->panel(2)->selected());
  QListWidget* addresses = dialog.SelectAddressList;
  QTest::mouseClick(addresses->viewport(), Qt::LeftButton, {}, addresses->visualItemRect(addresses->item(1)).center());
  EXPECT_EQ(dm().SelectedIndex, 1);

  // Refreshed: the positions stay selected (refreshing selects no panel);
  // a list that shrank below its position drops it.
  fill({{0, "Lecture"}, {2, "Lab"}}, {{0, "239.1.1.1"}, {1, "239.1.1.2"}});
  EXPECT_EQ(captions->currentRow(), 1);
  EXPECT_EQ(addresses->currentRow(), 1);
  EXPECT_EQ(dm().SelectedIndex, 1);
  fill({{0, "Lecture"}}, {{0, "239.1.1.1"}, {1, "239.1.1.2"}});
  EXPECT_EQ(dialog.CaptionSelection, -1);
  EXPECT_EQ(captions->currentRow(), -1);
  EXPECT_EQ(addresses->currentRow(), 1);
}

}  // namespace
}  // namespace tesselui_test
