// The command history: which commands make an entry, trimming to the
// capacity when the menu opens, the entries' captions, and what an entry
// runs when clicked.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>

#include <memory>
#include <vector>

#include "gui_app.h"
#include "menu_span.h"
#include "vzCommandHistory.h"

namespace {

using platform::gui::Action;

// Turns kind n into "Kn", so the captions show which kind was used.
class TestHistory : public vzCommandHistory {
 public:
  using vzCommandHistory::vzCommandHistory;
  QString getKindText(int kind) override { return "K" + QString::number(kind); }
};

class CommandHistory : public vz_gui_test::AppTest {
 protected:
  // The menu reads Transmission, begin marker, end marker, Exit, so history entries are inserted
  // from index 2 on.
  void SetUp() override {
    AppTest::SetUp();
    _menu = std::make_unique<QMenu>();
    _menu->addAction("Transmission");
    QAction* begin = platform::gui::addMarker(_menu.get(), "OperationHistoryBeginMenuItem");
    QAction* end = platform::gui::addMarker(_menu.get(), "OperationHistoryEndMenuItem");
    _menu->addAction("Exit");
    // A capacity of 20 is what the trimming test counts against.
    _history = std::make_unique<TestHistory>(begin, end, 20);
    for (const char* name : {"ResolutionCIFAction", "ResolutionQCIFAction", "LoudmeterShowAction"}) {
      // The actions are parented to the menu and are freed with it.
      auto* a = new Action(name, _menu.get());
      a->setCaption(name);
      // Each execution records the action's object name, so tests can see which action an entry
      // ran.
      a->setOnExecute([this](Action& s) { _executed.push_back(s.objectName()); });
      _actions.push_back(a);
    }
  }
  // The history is reset first so that its destructor clears the entries while the menu still
  // exists.
  void TearDown() override {
    _history.reset();
    _menu.reset();
  }
  QStringList entries() const {
    QStringList list;
    for (int i = 0; i < _history->count(); ++i) list << _history->actionAt(i)->caption();
    return list;
  }
  // Calls update as an opened menu would, then reads the items between the markers by skipping two
  // items at each end.
  QStringList shown() {
    _history->update();
    QStringList list;
    const QList<QAction*> items = _menu->actions();
    for (qsizetype i = 2; i < items.size() - 2; ++i) list << items[i]->text();
    return list;
  }

  std::unique_ptr<QMenu> _menu;
  std::unique_ptr<TestHistory> _history;
  std::vector<Action*> _actions;
  QStringList _executed;
};

TEST_F(CommandHistory, SameActionTwiceInARowMakesOneEntry) {
  Action* cif = _actions[0];
  Action* qcif = _actions[1];
  _history->add(cif, 4);
  _history->add(cif, 4);
  _history->add(cif, 0);  // another kind changes nothing either
  EXPECT_EQ(entries(), QStringList{"ResolutionCIFAction"});
  _history->add(qcif, 4);
  _history->add(cif, 4);
  // The same action can appear again once another entry stands in front of it.
  EXPECT_EQ(entries(), (QStringList{"ResolutionCIFAction", "ResolutionQCIFAction", "ResolutionCIFAction"}));
}

TEST_F(CommandHistory, ReplayEntryIsSkippedOnlyForTheSameCaptionAndKind) {
  _history->addReplay("/data/a.ini", [](Action&) {}, 0, 7);
  _history->addReplay("/data/a.ini", [](Action&) {}, 0, 7);
  EXPECT_EQ(_history->count(), 1);
  _history->addReplay("/data/a.ini", [](Action&) {}, 0, 8);
  EXPECT_EQ(_history->count(), 2);
  // The new entry with kind 8 became the newest, at position 0.
  EXPECT_EQ(_history->kindAt(0), 8);
  // A data-module action with that caption and kind counts as the same.
  _actions[2]->setCaption("Camera");
  _history->add(_actions[2], 10);
  _history->addReplay("Camera", [](Action&) {}, 1, 10);
  // The count stays 3: the replay "Camera" of kind 10 matches the newest program action.
  EXPECT_EQ(_history->count(), 3);
}

TEST_F(CommandHistory, OpeningTrimsToTheCapacityAndFreesPrivateActions) {
  std::vector<QPointer<Action>> replays;
  for (int i = 0; i < 25; ++i) {
    _history->addReplay(QString("file%1.avi").arg(i), [](Action&) {}, i, 3);
    // Keeps the private action of each replay, file0 first, so the test can check which ones are
    // freed.
    replays.emplace_back(_history->actionAt(0));
  }
  EXPECT_EQ(_history->count(), 25);  // added without trimming
  const QStringList captions = shown();
  ASSERT_EQ(captions.size(), 20);
  EXPECT_EQ(captions.first(), "K3 \"file24.avi\"");
  // file0 to file4 were the oldest and were trimmed, leaving file24 down to file5.
  EXPECT_EQ(captions.last(), "K3 \"file5.avi\"");
  EXPECT_EQ(_history->kindAt(19), 3);
  EXPECT_EQ(_history->kindAt(20), -1);
  // The trimmed private actions are freed through deferred deletion, so those events are processed
  // before checking.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(replays[static_cast<std::size_t>(i)].isNull()) << i;
  for (int i = 5; i < 25; ++i) EXPECT_FALSE(replays[static_cast<std::size_t>(i)].isNull()) << i;
}

TEST_F(CommandHistory, CaptionsCarryTheKindTextExceptForKindMinusOne) {
  EXPECT_EQ(shown(), QStringList{});
  _actions[2]->setCaption("&Volume");
  _history->add(_actions[2], -1);
  _history->add(_actions[0], 4);
  _actions[0]->setCaption("CIF");  // the caption at the opening counts
  // Index 2 is the newest entry, the one for _actions[0].
  QAction* newest = _menu->actions()[2];
  newest->setEnabled(false);
  newest->setCheckable(true);
  newest->setChecked(true);
  EXPECT_EQ(shown(), (QStringList{"K4 \"CIF\"", " \"&Volume\""}));
  EXPECT_TRUE(newest->isEnabled());
  // update resets the state a command might have set on the item.
  EXPECT_FALSE(newest->isChecked());
}

TEST_F(CommandHistory, EntryRunsItsActionOrItsReplayHandler) {
  _history->add(_actions[1], 4);
  int replayedTag = -1;
  QString replayedCaption;
  _history->addReplay("/data/b.ini", [&](Action& sender) {
    replayedTag = sender.tag();
    replayedCaption = sender.caption();
  }, 42, 7);
  shown();
  // The replay is newest at index 2, so the older action entry is at 3.
  _menu->actions()[3]->trigger();  // the older entry
  EXPECT_EQ(_executed, QStringList{"ResolutionQCIFAction"});
  _menu->actions()[2]->trigger();
  // The handler gets the private action as its sender, which carries the tag and the caption.
  EXPECT_EQ(replayedTag, 42);
  EXPECT_EQ(replayedCaption, "/data/b.ini");
}

TEST_F(CommandHistory, ClearRemovesEveryEntryAndLeavesTheMenu) {
  _history->add(_actions[0], 4);
  _history->addReplay("x", [](Action&) {}, 0, 7);
  _history->clear();
  EXPECT_EQ(_history->count(), 0);
  // Only Transmission, the two markers and Exit remain.
  EXPECT_EQ(_menu->actions().size(), 4);
}

}  // namespace
