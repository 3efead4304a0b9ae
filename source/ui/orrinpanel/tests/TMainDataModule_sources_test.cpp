// The source and encoder menus: items made from the engine's lists (long,
// empty and non-ASCII names, forged counts, with the property pages'),
// rebuilt only when marked, the encoder groups, clicks that select an engine
// entry, and the recent clip, sound-file and caption lists with their
// registry values.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include <functional>

#include "TSourceSettingForm.h"
#include "late_engine.h"
#include "orrinpanel_fixture.h"
#include "panel_flat.h"

namespace {

using namespace orrinpanel_test;

// "e3": formatted, as GCC 12 at -O3 warns falsely on `"e" + std::to_string(3)`.
std::string numbered(const char* prefix, std::size_t n) { return QString("%1%2").arg(prefix).arg(n).toStdString(); }

class SourceMenus : public PanelTest {
 protected:
  // The engine's names of a list by index ("" past its end).
  static void names(const char* entry, std::vector<std::string> list) {
    flat_fake::setAnswer(entry, [list = std::move(list)](const flat_fake::Values& a) -> flat_fake::Values {
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
      return {i < list.size() ? list[i] : std::string()};
    });
  }
  // The engine's video sources.
  static void videoSources(const std::vector<std::string>& list, int selected) {
    flat_fake::setResult("OrrinGetNumVideoSources", {static_cast<std::int64_t>(list.size())});
    flat_fake::setResult("OrrinGetVideoSource", {selected});
    names("OrrinGetVideoSourceFriendlyName", list);
  }
  // The engine's video encoders and their priorities.
  static void videoEncoders(const std::vector<std::pair<std::string, int>>& encoders) {
    flat_fake::setResult("OrrinGetNumVideoEncoder", {static_cast<std::int64_t>(encoders.size())});
    std::vector<std::string> list;
    std::vector<int> priorities;
    for (const auto& [name, priority] : encoders) {
      list.push_back(name);
      priorities.push_back(priority);
    }
    names("OrrinGetVideoEncoderFriendlyName", list);
    flat_fake::setAnswer("OrrinGetVideoEncoderPriority", [priorities](const flat_fake::Values& a) -> flat_fake::Values {
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
      return {i < priorities.size() ? priorities[i] : -1};
    });
  }
  // The engine answers again after a call that got no reply.
  static void engineFailedThenAnswered() {
    flat_fake::raise("InvokeFailed", 0);
    flat_fake::raise("InvokeSucceeded", 0);
  }

  // Each of the engine's lists the program reads, by its count and its
  // names, with how it reads it: a menu built again (marked), or the source
  // dialog filled; the entries then shown.
  struct EngineList {
    const char* count;
    const char* name;
    std::function<int()> shown;
  };
  std::vector<EngineList> engineLists() {
    using Module = TMainDataModule;
    const auto menu = [this](bool Module::*dirty, void (Module::*update)(),
                             std::unique_ptr<Module::MenuSpan> Module::*items) {
      return [this, dirty, update, items] {
        dm().*dirty = true;
        (dm().*update)();
        return (dm().*items)->count();
      };
    };
    const auto pages = [](QComboBox* TSourceSettingForm::*box) {
      return [box] {
        SourceSettingForm->LoadSettings();
        return (SourceSettingForm->*box)->count();
      };
    };
    return {
        {"OrrinGetNumVideoSources", "OrrinGetVideoSourceFriendlyName",
         menu(&Module::VideoSourceMenuDirty, &Module::UpdateVideoSourceMenu, &Module::VideoSourceItems)},
        {"OrrinGetNumAudioSources", "OrrinGetAudioSourceFriendlyName",
         menu(&Module::AudioSourceMenuDirty, &Module::UpdateAudioSourceMenu, &Module::AudioSourceItems)},
        {"OrrinGetNumVideoEncoder", "OrrinGetVideoEncoderFriendlyName",
         menu(&Module::VideoEncoderMenuDirty, &Module::UpdateVideoEncoderMenu, &Module::VideoEncoderItems)},
        {"OrrinGetNumAudioEncoder", "OrrinGetAudioEncoderFriendlyName",
         menu(&Module::AudioEncoderMenuDirty, &Module::UpdateAudioEncoderMenu, &Module::AudioEncoderItems)},
        {"OrrinGetNumVideoSourcePropertyPages", "OrrinGetVideoSourcePropertyPageName",
         pages(&TSourceSettingForm::VideoSourcePropertyComboBox)},
        {"OrrinGetNumAudioSourcePropertyPages", "OrrinGetAudioSourcePropertyPageName",
         pages(&TSourceSettingForm::AudioSourcePropertyComboBox)},
    };
  }
};

TEST_F(SourceMenus, ItemsShowEngineNamesAsTheyStand) {
  const std::string longName(1000, 'x');
  videoSources({"USB カメラ", "", "Capture & Mix", longName + "END"}, 2);
  start();
  const QStringList items = captions(*dm().VideoSourceItems);
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0], "USB カメラ");
  EXPECT_EQ(items[1], "");
  EXPECT_EQ(items[2], "Capture && Mix");  // shown with its ampersand, no accelerator
  EXPECT_EQ(items[3].size(), orrinpanel::kMaxCaption);
  EXPECT_TRUE(items[3].startsWith("xxx") && items[3].endsWith("END") && items[3].contains(QChar(0x2026)));
  EXPECT_EQ(checkedCaptions(*dm().VideoSourceItems), QStringList{"Capture && Mix"});
}

TEST_F(SourceMenus, CountFromTheEngineIsCapped) {
  flat_fake::setResult("OrrinGetNumAudioSources", {1000000000});
  start();
  EXPECT_EQ(dm().AudioSourceItems->count(), orrinpanel::kMaxListEntries);
}

// Counts a broken sender, or any host on the group answering first, forges
// for each of the engine's lists the program reads (the source and encoder
// menus, the source dialog's property pages): each shows at most
// kMaxListEntries entries and asks for no more names; a negative count is
// none.
TEST_F(SourceMenus, ForgedListCountsShowAndAskAtMostTheListLimit) {
  start();
  const std::vector<EngineList> lists = engineLists();
  constexpr int kMost = orrinpanel::kMaxListEntries;
  const struct {
    std::int64_t count;
    int shown;
  } rows[] = {{2147483647, kMost}, {1000000, kMost}, {kMost + 1, kMost}, {-1, 0}};
  for (const auto& list : lists)
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(list.count) + " " + std::to_string(row.count));
      flat_fake::setResult(list.count, {row.count});
      flat_fake::clearCalls();
      EXPECT_EQ(list.shown(), row.shown);
      EXPECT_EQ(flat_fake::count(list.name), static_cast<std::size_t>(row.shown));
      flat_fake::setResult(list.count, {0});
    }
}

// SIGTERM while a name of one of the engine's lists waits for its reply:
// the walk asks no further name (an encoder's priority is asked still), so
// the end's turn comes within one reply wait however late the engine
// answers, at start and on a menu's opening alike. (It went on over the
// 256 entries before.)
TEST_F(SourceMenus, ListWalksStopWithinOneCallOnceAnEndIsPending) {
  start();
  const std::vector<EngineList> lists = engineLists();
  constexpr int kNth = 3;
  for (const EngineList& list : lists) {
    SCOPED_TRACE(list.count);
    flat_fake::setResult(list.count, {orrinpanel::kMaxListEntries});
    flat_fake::clearCalls();
    {
      vz_gui_test::SignalInCall signal(list.name, kNth);
      list.shown();
      ASSERT_TRUE(signal.came());
      EXPECT_EQ(flat_fake::count(list.name), static_cast<std::size_t>(kNth)) << ::testing::PrintToString(calls());
    }
    flat_fake::setResult(list.count, {0});
  }
}

// Opening a menu reads the sender's list as it stands and rebuilds the
// items only where it differs from them (or after a failed call); else it
// moves the check marks alone. (A list was read only after a failed call.)
TEST_F(SourceMenus, OpeningReadsTheListAndRebuildsOnlyWhereItChanged) {
  start();  // the engine listed nothing at start
  EXPECT_EQ(dm().VideoSourceItems->count(), 0);
  videoSources({"cam0", "cam1"}, 1);
  open(dm().VideoSourceMenuItem);
  EXPECT_EQ(captions(*dm().VideoSourceItems), (QStringList{"cam0", "cam1"}));
  EXPECT_EQ(checkedCaptions(*dm().VideoSourceItems), QStringList{"cam1"});

  const QList<QAction*> built = dm().VideoSourceItems->items();
  flat_fake::clearCalls();
  flat_fake::setResult("OrrinGetVideoSource", {0});
  open(dm().VideoSourceMenuItem);
  EXPECT_EQ(checkedCaptions(*dm().VideoSourceItems), QStringList{"cam0"});
  EXPECT_EQ(dm().VideoSourceItems->items(), built);
  EXPECT_EQ(flat_fake::count("OrrinGetNumVideoSources"), 1u);
  EXPECT_EQ(flat_fake::count("OrrinGetVideoSource"), 1u);  // the check marks' only

  engineFailedThenAnswered();
  open(dm().VideoSourceMenuItem);
  EXPECT_EQ(captions(*dm().VideoSourceItems), (QStringList{"cam0", "cam1"}));
  EXPECT_NE(dm().VideoSourceItems->items(), built);
}

TEST_F(SourceMenus, ListingStopsWhenTheEngineStopsAnswering) {
  flat_fake::setResult("OrrinGetNumVideoSources", {50});
  start();
  flat_fake::raise("InvokeFailed", 0);  // every later call goes unanswered
  dm().UpdateVideoSourceMenu();
  EXPECT_EQ(flat_fake::count("OrrinGetVideoSourceFriendlyName"), 0u);
  EXPECT_EQ(dm().VideoSourceItems->count(), 0);
}

// A menu read again after a failed call, whose reading meets a reply lost
// however often asked (read as the proxy gives it: 0, ""): the menu stays
// as it was, and is read again at its next opening; a gone sender's menu is
// empty. (A lost count emptied the menu, a lost name cut it short.)
TEST_F(SourceMenus, ALostReplyLeavesAMenuAsItWasAndAGoneSendersIsEmpty) {
  flat_fake::setResult("OrrinGetNumVideoSources", {2});
  flat_fake::setResult("OrrinGetVideoSource", {1});
  flat_fake::setAnswer("OrrinGetVideoSourceFriendlyName",
                       [](const flat_fake::Values& a) -> flat_fake::Values { return {"cam" + std::to_string(std::get<std::int64_t>(a.at(0)))}; });
  flat_fake::setResult("OrrinGetNumVideoEncoder", {2});
  flat_fake::setResult("OrrinGetVideoEncoderPriority", {flat::PriorityRecommended});
  flat_fake::setAnswer("OrrinGetVideoEncoderFriendlyName",
                       [](const flat_fake::Values& a) -> flat_fake::Values { return {"enc" + std::to_string(std::get<std::int64_t>(a.at(0)))}; });
  start();
  const QStringList sources{"cam0", "cam1"};
  const QStringList encoders{"enc0", "enc1"};
  ASSERT_EQ(captions(*dm().VideoSourceItems), sources);
  ASSERT_EQ(captions(*dm().VideoEncoderItems), encoders);
  const auto reopen = [this] {
    dm().VideoSourceMenuDirty = dm().VideoEncoderMenuDirty = true;
    open(dm().VideoSourceMenuItem);
    open(dm().VideoEncoderMenuItem);
  };
  // The lost calls: the selected source's twice (reading the menu, then
  // moving its check mark).
  const struct {
    const char* entry;
    flat_fake::Values lost;
    int calls;
  } lost[] = {{"OrrinGetNumVideoSources", {0}, 1},          {"OrrinGetVideoSource", {0}, 2},
              {"OrrinGetVideoSourceFriendlyName", {""}, 1}, {"OrrinGetNumVideoEncoder", {0}, 1},
              {"OrrinGetVideoEncoderFriendlyName", {""}, 1}, {"OrrinGetVideoEncoderPriority", {0}, 1}};
  for (const auto& call : lost) {
    SCOPED_TRACE(call.entry);
    flat_fake::reportCallsAsProxy({call.entry});
    for (int k = 0; k < call.calls; ++k) flat_fake::queueResult(call.entry, call.lost);
    reopen();
    EXPECT_EQ(captions(*dm().VideoSourceItems), sources);
    EXPECT_EQ(checkedCaptions(*dm().VideoSourceItems), QStringList{"cam1"});
    EXPECT_EQ(captions(*dm().VideoEncoderItems), encoders);
  }

  flat_fake::reportCallsAsProxy({}, true);
  dm().SenderTimer.tick();  // the status tick meanwhile
  vz_gui_test::outlastSilence();
  reopen();
  EXPECT_EQ(dm().VideoSourceItems->count(), 0);
  EXPECT_EQ(dm().VideoEncoderItems->count(), 0);
}

TEST_F(SourceMenus, ClickSelectsTheEngineEntryAndAddsAReplayEntry) {
  videoSources({"cam0", "cam1", "カメラ2"}, 0);
  start();
  dm().VideoSourceItems->at(2)->trigger();
  EXPECT_EQ(changes(), (Strings{"OrrinSetVideoSource(2)", "OrrinComputeVideoWindow()"}));
  EXPECT_EQ(checkedCaptions(*dm().VideoSourceItems), QStringList{"カメラ2"});
  EXPECT_EQ(history(), QStringList{"ビデオソース \"カメラ2\""});

  // The engine's list grew since the menu was built: the walk stays between
  // the markers. (AChoiceGoesToTheEntryChosenOrNowhere: one that changed.)
  flat_fake::clearCalls();
  flat_fake::setResult("OrrinGetNumVideoSources", {40});
  dm().VideoSourceItems->at(1)->trigger();
  EXPECT_EQ(changes(), (Strings{"OrrinSetVideoSource(1)", "OrrinComputeVideoWindow()"}));
}

TEST_F(SourceMenus, ClickWithoutAnAnswerSelectsNothing) {
  videoSources({"cam0", "cam1"}, 0);
  start();
  flat_fake::reportCallsAsProxy({"OrrinGetNumVideoSources"});
  flat_fake::setResult("OrrinGetNumVideoSources", {0});  // what an unanswered count reads
  QString box;
  answerNextBox(box);
  dm().VideoSourceItems->at(1)->trigger();
  flat_fake::setOnCall(nullptr);
  EXPECT_EQ(box, "応答がありません。");
  EXPECT_EQ(changes(), Strings{});
  EXPECT_EQ(checkedCaptions(*dm().VideoSourceItems), QStringList{"cam0"});
  EXPECT_TRUE(history().isEmpty());
}

// A choice goes to the engine by index, so it goes only when the engine
// answers the chosen item's name at that index just then: a list changed
// since the menu was read (another sender answering, the sender started
// again) selects nothing, says so and is read again at once; a lost reply
// selects nothing. (The menu's index went unchecked and selected whatever
// the engine held there.)
TEST_F(SourceMenus, AChoiceGoesToTheEntryChosenOrNowhere) {
  using Module = TMainDataModule;
  const struct {
    const char* name;
    const char* count;
    const char* priority;  // encoders only
    const char* set;
    std::unique_ptr<Module::MenuSpan> Module::*items;
    bool Module::*dirty;
    void (Module::*update)();
  } menus[] = {
      {"OrrinGetVideoSourceFriendlyName", "OrrinGetNumVideoSources", nullptr, "OrrinSetVideoSource",
       &Module::VideoSourceItems, &Module::VideoSourceMenuDirty, &Module::UpdateVideoSourceMenu},
      {"OrrinGetAudioSourceFriendlyName", "OrrinGetNumAudioSources", nullptr, "OrrinSetAudioSource",
       &Module::AudioSourceItems, &Module::AudioSourceMenuDirty, &Module::UpdateAudioSourceMenu},
      {"OrrinGetVideoEncoderFriendlyName", "OrrinGetNumVideoEncoder", "OrrinGetVideoEncoderPriority",
       "OrrinSetVideoEncoder", &Module::VideoEncoderItems, &Module::VideoEncoderMenuDirty,
       &Module::UpdateVideoEncoderMenu},
      {"OrrinGetAudioEncoderFriendlyName", "OrrinGetNumAudioEncoder", "OrrinGetAudioEncoderPriority",
       "OrrinSetAudioEncoder", &Module::AudioEncoderItems, &Module::AudioEncoderMenuDirty,
       &Module::UpdateAudioEncoderMenu},
  };
  const struct {
    const char* name;
    std::vector<std::string> engine;  // when the item "b" (index 1 when read) is chosen
    bool lost;                        // the reply of its name lost
    int selected;                     // -1: nothing
    const char* box;
    QStringList shownAfter;
  } choices[] = {
      {"as read", {"a", "b", "c"}, false, 1, "", {"a", "b", "c"}},
      {"changed since", {"b", "a", "c"}, false, -1, "The list has changed. It was read again: choose again.",
       {"b", "a", "c"}},
      {"shorter since", {"a"}, false, -1, "The list has changed. It was read again: choose again.", {"a"}},
      {"name lost", {"a", "b", "c"}, true, -1, "There is no response.", {"a", "b", "c"}},
  };
  start("en");
  for (const auto& menu : menus) {
    for (const auto& choice : choices) {
      SCOPED_TRACE(std::string(menu.name) + ", " + choice.name);
      flat_fake::reportCallsAsProxy();
      flat_fake::setResult(menu.count, {3});
      names(menu.name, {"a", "b", "c"});
      if (menu.priority != nullptr) flat_fake::setResult(menu.priority, {flat::PriorityRecommended});
      dm().*menu.dirty = true;
      (dm().*menu.update)();
      ASSERT_EQ(captions(*(dm().*menu.items)), (QStringList{"a", "b", "c"}));

      flat_fake::setResult(menu.count, {static_cast<std::int64_t>(choice.engine.size())});
      names(menu.name, choice.engine);
      if (choice.lost) {
        flat_fake::reportCallsAsProxy({menu.name});
        flat_fake::queueResult(menu.name, {""});
      }
      QString box;
      if (*choice.box != '\0') answerNextBox(box);
      flat_fake::clearCalls();
      (dm().*menu.items)->at(1)->trigger();
      flat_fake::reportCallsAsProxy();
      const auto set = flat_fake::lastCall(menu.set);
      EXPECT_EQ(set.has_value(), choice.selected >= 0);
      if (set) {
        EXPECT_EQ(*set, (flat_fake::Values{choice.selected}));
      }
      EXPECT_EQ(box, QString(choice.box));
      open((dm().*menu.items)->menu());  // read again at the latest here
      EXPECT_EQ(captions(*(dm().*menu.items)), choice.shownAfter);
    }
  }
  flat_fake::setOnCall(nullptr);
}

// A selection is a one-way call the sender carries out later, on its work
// thread: the panel reads the selection back, selects again while the
// sender answers another, and says it failed only when the sender still
// answers another; a reply lost after the sender acted says nothing false
// and selects once; a sender that does not answer is said to give no
// response. Only a selection the sender shows makes a history entry.
// (The selection went out once and made its entry whatever became of it.)
TEST_F(SourceMenus, ASelectionIsReadBackAndSaysFailedOnlyWhenNotDone) {
  using Module = TMainDataModule;
  const struct {
    const char* name;
    const char* count;
    const char* names;
    const char* priority;  // encoders only
    const char* set;
    const char* get;
    std::unique_ptr<Module::MenuSpan> Module::*items;
    bool Module::*dirty;
    void (Module::*update)();
    const char* entry;  // its history entry
  } commands[] = {
      {"video source item", "OrrinGetNumVideoSources", "OrrinGetVideoSourceFriendlyName", nullptr,
       "OrrinSetVideoSource", "OrrinGetVideoSource", &Module::VideoSourceItems, &Module::VideoSourceMenuDirty,
       &Module::UpdateVideoSourceMenu, "Video Source \"b\""},
      {"audio encoder item", "OrrinGetNumAudioEncoder", "OrrinGetAudioEncoderFriendlyName",
       "OrrinGetAudioEncoderPriority", "OrrinSetAudioEncoder", "OrrinGetAudioEncoder", &Module::AudioEncoderItems,
       &Module::AudioEncoderMenuDirty, &Module::UpdateAudioEncoderMenu, "Audio Encoder \"b\""},
      {"audio source history entry", "OrrinGetNumAudioSources", "OrrinGetAudioSourceFriendlyName", nullptr,
       "OrrinSetAudioSource", "OrrinGetAudioSource", nullptr, nullptr, nullptr, "Audio Source \"b\""},
  };
  constexpr int kAll = 1000;
  const struct {
    const char* name;
    int lostRequests;   // selections the sender never got
    int lostReadbacks;  // replies of the selection read back lost (each look asks three times)
    bool goneBefore;    // nothing answered from the click on
    int selects;
    const char* box;
  } outcomes[] = {
      {"answered", 0, 0, false, 1, ""},
      {"reply lost after acting", 0, 3, false, 1, ""},
      {"request lost", 1, 0, false, 2, ""},
      {"request never arrives", kAll, 0, false, 3, "The setting was not applied."},
      {"gone after sending", 0, kAll, false, 1, ""},
      {"gone before", 0, 0, true, 0, "There is no response."},
  };
  start("en");
  for (const auto& command : commands) {
    for (const auto& outcome : outcomes) {
      SCOPED_TRACE(std::string(command.name) + ", " + outcome.name);
      flat_fake::reportCallsAsProxy();
      selectionsHold();
      flat_fake::setResult(command.count, {2});
      names(command.names, {"a", "b"});
      if (command.priority != nullptr) flat_fake::setResult(command.priority, {flat::PriorityRecommended});
      flat_fake::setResult(command.get, {0});
      if (command.items != nullptr) {
        dm().*command.dirty = true;
        (dm().*command.update)();
        ASSERT_EQ(captions(*(dm().*command.items)), (QStringList{"a", "b"}));
      } else {
        dm().CommandHistory->addAudioSource(1, "b");
      }
      dm().ResolutionActions[2]->trigger();
      const QString before = history().value(0);

      selectionsHold(outcome.lostRequests);
      auto lost = std::make_shared<int>(outcome.lostReadbacks);
      flat_fake::setOnCall([&outcome, &command, lost](const std::string& entry) {
        const bool sent = flat_fake::count(command.set) > 0;
        bool answered = !outcome.goneBefore;
        if (sent && entry == command.get && *lost > 0) {
          --*lost;
          answered = false;
        }
        if (sent && outcome.lostReadbacks == kAll) answered = false;
        flat_fake::reportAsProxy(entry, answered);
      });
      QString box;
      if (*outcome.box != '\0') answerNextBox(box);
      if (command.items != nullptr) {
        flat_fake::clearCalls();
        (dm().*command.items)->at(1)->trigger();
      } else {
        history();
        flat_fake::clearCalls();
        dm().OperationHistoryItems->at(1)->trigger();
      }
      flat_fake::reportCallsAsProxy();
      EXPECT_EQ(flat_fake::count(command.set), static_cast<std::size_t>(outcome.selects));
      EXPECT_EQ(box, QString(outcome.box));
      const bool acted = outcome.selects > 0 && outcome.lostRequests < kAll && outcome.lostReadbacks < kAll;
      EXPECT_EQ(history().value(0), acted ? QString(command.entry) : before);
    }
  }
  flat_fake::setOnCall(nullptr);
}

// Every one of the sender's lists the panel shows follows the sender's,
// however it changed (an entry added, removed, another at its index, the
// sender replaced by another with other lists, no call going unanswered
// meanwhile), and shows none once the sender is gone, then its lists again:
// a source or encoder menu the next time it opens, the source dialog's
// property pages while it shows within three status ticks. (A menu was read
// again only after a call went unanswered: a sender replaced at once left
// the old one's sources in the menus for good; the open dialog kept its
// pages, a gone sender's too.)
TEST_F(SourceMenus, EveryListFollowsTheSendersAndShowsNoneOnceItIsGone) {
  using Module = TMainDataModule;
  struct List {
    const char* count;
    const char* name;
    QMenu* Module::*menu;  // null: the dialog's pages
    std::unique_ptr<Module::MenuSpan> Module::*items;
    QComboBox* TSourceSettingForm::*pages;
  };
  const List lists[] = {
      {"OrrinGetNumVideoSources", "OrrinGetVideoSourceFriendlyName", &Module::VideoSourceMenuItem,
       &Module::VideoSourceItems, nullptr},
      {"OrrinGetNumAudioSources", "OrrinGetAudioSourceFriendlyName", &Module::AudioSourceMenuItem,
       &Module::AudioSourceItems, nullptr},
      {"OrrinGetNumVideoEncoder", "OrrinGetVideoEncoderFriendlyName", &Module::VideoEncoderMenuItem,
       &Module::VideoEncoderItems, nullptr},
      {"OrrinGetNumAudioEncoder", "OrrinGetAudioEncoderFriendlyName", &Module::AudioEncoderMenuItem,
       &Module::AudioEncoderItems, nullptr},
      {"OrrinGetNumVideoSourcePropertyPages", "OrrinGetVideoSourcePropertyPageName", nullptr, nullptr,
       &TSourceSettingForm::VideoSourcePropertyComboBox},
      {"OrrinGetNumAudioSourcePropertyPages", "OrrinGetAudioSourcePropertyPageName", nullptr, nullptr,
       &TSourceSettingForm::AudioSourcePropertyComboBox},
  };
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;  // the sender's then (with `gone`: once it answers again)
    bool gone;
  } changes[] = {
      {"added", {"a", "b"}, {"a", "b", "c"}, false},
      {"removed", {"a", "b", "c"}, {"a", "c"}, false},
      {"another at its index", {"a", "b", "c"}, {"a", "x", "c"}, false},
      {"the sender replaced", {"a", "b"}, {"p", "q"}, false},
      {"gone and back", {"a", "b"}, {"q", "a"}, true},
  };
  flat_fake::setResult("OrrinGetVideoEncoderPriority", {flat::PriorityRecommended});
  flat_fake::setResult("OrrinGetAudioEncoderPriority", {flat::PriorityRecommended});
  start("en");
  const auto statusTicks = [this](int ticks) {
    for (int t = 0; t < ticks; ++t) dm().SenderTimer.tick();
  };
  const auto qt = [](const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list << QString::fromStdString(name);
    return list;
  };
  for (const List& list : lists) {
    // What the list shows: a menu as it opens, the pages as the dialog shows them.
    const auto shown = [this, &list] {
      if (list.menu != nullptr) {
        open(dm().*list.menu);
        return captions(*(dm().*list.items));
      }
      const QComboBox* box = SourceSettingForm->*list.pages;
      QStringList entries;
      for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
      return entries;
    };
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(list.count) + ", " + change.name);
      flat_fake::reportCallsAsProxy();
      auto listed = std::make_shared<std::vector<std::string>>(change.before);
      flat_fake::setAnswer(list.count, [listed](const flat_fake::Values&) -> flat_fake::Values {
        return {static_cast<std::int64_t>(listed->size())};
      });
      flat_fake::setAnswer(list.name, [listed](const flat_fake::Values& a) -> flat_fake::Values {
        const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
        return {i < listed->size() ? (*listed)[i] : std::string()};
      });
      // Shown afresh as the sender lists it.
      dm().SetAllMenusDirty();
      SourceSettingForm->hide();
      if (list.pages != nullptr) SourceSettingForm->show();
      ASSERT_EQ(shown(), qt(change.before));

      if (change.gone) {
        flat_fake::reportCallsAsProxy({}, true);
        statusTicks(1);
        vz_gui_test::outlastSilence();
        statusTicks(1);
        EXPECT_EQ(shown(), QStringList{}) << "gone";
        flat_fake::reportCallsAsProxy();
      }
      *listed = change.after;
      statusTicks(3);
      EXPECT_EQ(shown(), qt(change.after));
      flat_fake::setAnswer(list.count, nullptr);
      flat_fake::setAnswer(list.name, nullptr);
    }
  }
  SourceSettingForm->hide();
  flat_fake::setOnCall(nullptr);
}

TEST_F(SourceMenus, EncoderGroupsFollowTheShowSetting) {
  using Show = TMainDataModule::EncoderShowControlEnum;
  struct Row {
    Show show;
    std::vector<int> priorities;
    QStringList items;
    std::vector<int> indexes;
  } rows[] = {
      {TMainDataModule::Require, {1, 0, 2, 0}, {"e1", "e3", "-", "e0"}, {1, 3, 0}},
      {TMainDataModule::All, {1, 0, 2, 0}, {"e1", "e3", "-", "e0", "-", "e2"}, {1, 3, 0, 2}},
      {TMainDataModule::Recommend, {1, 0, 2, 0}, {"e1", "e3"}, {1, 3}},
      {TMainDataModule::Recommend, {1, 2, 1}, {}, {}},
      {TMainDataModule::All, {2, 1, 0}, {"e2", "-", "e1", "-", "e0"}, {2, 1, 0}},
      {TMainDataModule::Require, {7, -1, 1}, {"-", "e2"}, {2}},  // unknown priorities are left out
  };
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.items.join(",").toStdString());
    std::vector<std::pair<std::string, int>> encoders;
    for (std::size_t i = 0; i < row.priorities.size(); ++i)
      encoders.emplace_back(numbered("e", i), row.priorities[i]);
    videoEncoders(encoders);
    dm().EncoderShowControl = row.show;
    dm().VideoEncoderMenuDirty = true;
    dm().UpdateVideoEncoderMenu();
    EXPECT_EQ(captions(*dm().VideoEncoderItems), row.items);
    EXPECT_EQ(dm().VideoEncoderIndexes, row.indexes);
  }
}

TEST_F(SourceMenus, EncoderShowSettingReadWithoutRegardToCase) {
  struct Row {
    const char* stored;
    TMainDataModule::EncoderShowControlEnum read;
  } rows[] = {{"recommend", TMainDataModule::Recommend},
              {"ALL", TMainDataModule::All},
              {"Require", TMainDataModule::Require},
              {"nonsense", TMainDataModule::Require}};
  for (const Row& row : rows) {
    flat_fake::setRegistry("SenderRemote", "EncoderShowControl", row.stored);
    start();
    EXPECT_EQ(dm().EncoderShowControl, row.read) << row.stored;
    form.reset();
  }
}

TEST_F(SourceMenus, EncoderClickSelectsByTheIndexList) {
  videoEncoders({{"e0", 1}, {"e1", 0}, {"e2", 2}, {"e3", 0}});
  start();
  flat_fake::setResult("OrrinGetVideoEncoder", {3});
  open(dm().VideoEncoderMenuItem);
  EXPECT_EQ(checkedCaptions(*dm().VideoEncoderItems), QStringList{"e3"});
  dm().VideoEncoderItems->at(3)->trigger();  // the one after the separator
  EXPECT_EQ(changes(), (Strings{"OrrinSetVideoEncoder(0)", "OrrinComputeVideoWindow()"}));
  EXPECT_EQ(checkedCaptions(*dm().VideoEncoderItems), QStringList{"e0"});
  EXPECT_EQ(history(), QStringList{"ビデオエンコーダ \"e0\""});
}

TEST_F(SourceMenus, ShowSettingRebuildsBothEncoderMenusAtOnce) {
  videoEncoders({{"e0", 0}, {"e1", 2}});
  flat_fake::setResult("OrrinGetNumAudioEncoder", {1});
  flat_fake::setResult("OrrinGetAudioEncoderFriendlyName", {"pcm"});
  flat_fake::setResult("OrrinGetAudioEncoderPriority", {2});
  start();
  EXPECT_EQ(captions(*dm().AudioEncoderItems), QStringList{});
  flat_fake::setResult("OrrinGetVideoEncoderPriority", {2});
  flat_fake::setResult("OrrinGetVideoEncoderFriendlyName", {"any"});
  dm().AllEncoderShowAction->trigger();
  EXPECT_EQ(captions(*dm().AudioEncoderItems), (QStringList{"-", "pcm"}));
  EXPECT_EQ(dm().VideoEncoderItems->count(), 3);
  open(dm().EncoderMenuItem);
  EXPECT_TRUE(dm().AllEncoderShowAction->checked());
  EXPECT_FALSE(dm().RequireEncoderShowAction->checked());
  form->close();
  EXPECT_EQ(flat_fake::registry("SenderRemote", "EncoderShowControl"), "All");
}

TEST_F(SourceMenus, RecentClipsKeepTheTenNewestWithoutRegardToCase) {
  start();
  flat_fake::setResult("OrrinPlayVideoClip", {1});
  for (int i = 0; i < 11; ++i) dm().PlayVideoClip(QString("/clips/c%1.avi").arg(i));
  EXPECT_EQ(dm().VideoClipHistory.size(), 10);
  EXPECT_EQ(dm().VideoClipHistory.front(), "/clips/c10.avi");
  EXPECT_EQ(dm().VideoClipHistory.back(), "/clips/c1.avi");
  dm().PlayVideoClip("/CLIPS/C5.AVI");
  EXPECT_EQ(dm().VideoClipHistory.size(), 10);
  EXPECT_EQ(dm().VideoClipHistory.front(), "/CLIPS/C5.AVI");
  EXPECT_EQ(dm().VideoClipHistory.filter("/clips/c5.avi", Qt::CaseInsensitive).size(), 1);
  form->close();
  EXPECT_EQ(flat_fake::registry("SenderRemote", "HistoryVideoClip0"), "/CLIPS/C5.AVI");
  EXPECT_EQ(flat_fake::registry("SenderRemote", "HistoryVideoClip9"), "/clips/c1.avi");
  EXPECT_EQ(flat_fake::registry("SenderRemote", "HistoryVideoClip10"), std::nullopt);
}

TEST_F(SourceMenus, PlayThatFailsShowsTheErrorAndKeepsTheList) {
  flat_fake::setRegistry("SenderRemote", "HistorySoundFile0", "/s/a.wav");
  start();
  QString shown;
  vz_gui_test::whenShown<QMessageBox>([&shown](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  dm().PlaySoundFile("/s/missing.wav");
  EXPECT_EQ(shown, "サウンドファイルの再生に失敗しました。");
  EXPECT_EQ(dm().SoundFileHistory, QStringList{"/s/a.wav"});
  EXPECT_EQ(changes(), (Strings{"OrrinPlaySoundFile(\"/s/missing.wav\")", "OrrinComputeVideoWindow()"}));
}

TEST_F(SourceMenus, RecentListsReadFromTheRegistry) {
  for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{{"HistoryVideoClip0", "/a.avi"},
                                                                                   {"HistoryVideoClip1", "/b.avi"},
                                                                                   {"HistoryVideoClip2", "/A.AVI"},
                                                                                   {"HistoryVideoClip3", ""},
                                                                                   {"HistoryVideoClip4", "/e.avi"},
                                                                                   {"HistoryCaptionCount", "3"},
                                                                                   {"HistoryCaption0", "一"},
                                                                                   {"HistoryCaption2", "三"}})
    flat_fake::setRegistry("SenderRemote", key, value);
  start();
  EXPECT_EQ(dm().VideoClipHistory, (QStringList{"/a.avi", "/b.avi"}));  // stops at the empty value
  EXPECT_EQ(captions(*dm().VideoClipHistoryItems), (QStringList{"\"/a.avi\"", "\"/b.avi\""}));
  EXPECT_EQ(dm().CaptionHistory, (QStringList{"一", "", "三"}));
  EXPECT_EQ(captions(*dm().CaptionHistoryItems), (QStringList{"\"一\"", "\"\"", "\"三\""}));
}

TEST_F(SourceMenus, StoredCaptionCountIsCapped) {
  for (const char* count : {"999999999999", "-4", "abc"}) {
    SCOPED_TRACE(count);
    flat_fake::setRegistry("SenderRemote", "HistoryCaptionCount", count);
    for (int k = 0; k < 12; ++k)
      flat_fake::setRegistry("SenderRemote", numbered("HistoryCaption", k), numbered("c", k));
    start();
    EXPECT_LE(dm().CaptionHistory.size(), TMainDataModule::kRecentCapacity);
    EXPECT_LE(flat_fake::count("OrrinReadRegistry"), 40u);
    form.reset();
    flat_fake::reset();
  }
}

TEST_F(SourceMenus, HistoryItemsPlayAgainAndMoveToTheTop) {
  flat_fake::setRegistry("SenderRemote", "HistoryVideoClip0", "/a.avi");
  flat_fake::setRegistry("SenderRemote", "HistoryVideoClip1", "/b.avi");
  flat_fake::setRegistry("SenderRemote", "HistoryCaptionCount", "2");
  flat_fake::setRegistry("SenderRemote", "HistoryCaption0", "x");
  flat_fake::setRegistry("SenderRemote", "HistoryCaption1", "y & z");
  start();
  flat_fake::setResult("OrrinPlayVideoClip", {1});
  dm().VideoClipHistoryItems->at(1)->trigger();
  EXPECT_EQ(changes(), (Strings{"OrrinPlayVideoClip(\"/b.avi\")", "OrrinComputeVideoWindow()"}));
  EXPECT_EQ(captions(*dm().VideoClipHistoryItems), (QStringList{"\"/b.avi\"", "\"/a.avi\""}));

  flat_fake::clearCalls();
  dm().CaptionHistoryItems->at(1)->trigger();
  EXPECT_EQ(calls(), (Strings{"OrrinSetCaption(\"y & z\")", "OrrinSetCaptionOn(1)"}));
  EXPECT_EQ(dm().CaptionHistory, (QStringList{"y & z", "x"}));
  EXPECT_EQ(captions(*dm().CaptionHistoryItems), (QStringList{"\"y && z\"", "\"x\""}));
  EXPECT_TRUE(history().isEmpty());  // neither makes a command-history entry
}

TEST_F(SourceMenus, FilesChosenInTheirDialogsPlayOnTheSender) {
  struct Row {
    std::unique_ptr<QFileDialog> TMainDataModule::*dialog;
    platform::gui::Action* TMainDataModule::*action;
    const char* file;
    const char* play;
    platform::gui::MenuSpan* (*items)(TMainDataModule&);
  } rows[] = {
      {&TMainDataModule::VideoClipOpenDialog, &TMainDataModule::VideoClipInsertAction, "talk.avi", "OrrinPlayVideoClip",
       [](TMainDataModule& m) { return m.VideoClipHistoryItems.get(); }},
      {&TMainDataModule::SoundFileOpenDialog, &TMainDataModule::SoundFileInsertAction, "jingle.wav",
       "OrrinPlaySoundFile", [](TMainDataModule& m) { return m.SoundFileHistoryItems.get(); }},
  };
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const QString path = tempPath(row.file);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    flat_fake::setResult(row.play, {1});
    flat_fake::clearCalls();
    whileShown((dm().*row.dialog).get(),
               [path](QFileDialog* d) {
                 d->selectFile(path);
                 static_cast<QDialog*>(d)->accept();
               },
               [this, &row] { (dm().*row.action)->trigger(); });
    EXPECT_EQ(changes(),
              (Strings{std::string(row.play) + "(\"" + path.toStdString() + "\")", "OrrinComputeVideoWindow()"}));
    EXPECT_EQ(captions(*row.items(dm())), QStringList{"\"" + path + "\""});
  }
}

}  // namespace
