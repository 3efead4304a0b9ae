// The data module's source and encoder menus: the engine's lists between
// markers, the recent clips, sound files and captions, and their registry
// values.
#include <QDialog>
#include <QFileDialog>
#include <QMenu>

#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "OrrinCommandHistory.h"
#include "OrrinLanguage.h"
#include "TCaptionSettingForm.h"
#include "TMainDataModule.h"
#include "TSourceSettingForm.h"
#include "command_outcome.h"
#include "data_module_parts.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "panel_numbers.h"
#include "signal_end.h"

using namespace orrinpanel::data_module;
using orrinpanel::fromFlat;
using orrinpanel::menuCaption;
using orrinpanel::toFlat;
using Kind = OrrinCommandHistory::Kind;

// The source lists have a null priority getter; only the encoder code calls list.priority.
const TMainDataModule::EngineList TMainDataModule::kVideoSources = {
    &OrrinGetNumVideoSources, &OrrinGetVideoSource, &OrrinSetVideoSource, &OrrinGetVideoSourceFriendlyName, nullptr};
const TMainDataModule::EngineList TMainDataModule::kAudioSources = {
    &OrrinGetNumAudioSources, &OrrinGetAudioSource, &OrrinSetAudioSource, &OrrinGetAudioSourceFriendlyName, nullptr};
const TMainDataModule::EngineList TMainDataModule::kVideoEncoders = {
    &OrrinGetNumVideoEncoder, &OrrinGetVideoEncoder, &OrrinSetVideoEncoder, &OrrinGetVideoEncoderFriendlyName,
    &OrrinGetVideoEncoderPriority};
const TMainDataModule::EngineList TMainDataModule::kAudioEncoders = {
    &OrrinGetNumAudioEncoder, &OrrinGetAudioEncoder, &OrrinSetAudioEncoder, &OrrinGetAudioEncoderFriendlyName,
    &OrrinGetAudioEncoderPriority};

namespace {

// Both of the sender's DV switches on: only then are the source submenus
// and the audio encoder submenu disabled (DV interleaving needs direct mode).
bool directDVInterleaved() { return OrrinGetDirectVideoModeOn() && OrrinGetDVInterleavedModeOn(); }

// How many entries of an engine list the program takes.
int entriesOf(int (*count)()) { return engine_lists::walked(orrinpanel::ask(count), orrinpanel::kMaxListEntries); }

// What a generated menu's items show, in menu order: each item's caption,
// kSeparator for a separator (no caption made from a name holds a lone
// ampersand: menuCaption doubles it).
const QString kSeparator = QStringLiteral("&");
// Separators appear as kSeparator at their positions, so the result compares directly with a newly
// built caption layout.
QStringList itemCaptions(const platform::gui::MenuSpan& items) {
  QStringList captions;
  for (const QAction* item : items.items()) captions << (item->isSeparator() ? kSeparator : item->text());
  return captions;
}

// After a menu's list was read: whether it was answered whole; else the
// menu stays as it was (a lost reply), or empties for a gone sender.
bool answeredWhole(platform::gui::MenuSpan& items) {
  // For a gone sender the menu's items are removed here, so callers only need to return.
  if (orrinpanel::goOnAsking()) return true;
  if (orrinpanel::senderGone()) items.clear();
  return false;
}

// Connects a generated item: a click runs `click` with the item, which
// sets the check marks itself.
template <class Click>
void onClick(QAction* item, Click click) {
  // Qt toggles a checkable action before emitting triggered. The handler undoes that, so a check
  // mark moves only when the click handler sets it, and a failed select leaves the previous mark.
  QObject::connect(item, &QAction::triggered, item, [item, click](bool checked) {
    if (item->isCheckable()) item->setChecked(!checked);  // undo the toggle of the click
    click(item);
  });
}

}  // namespace

// Each submenu action rebuilds its menu if the engine's list changed, then moves the check marks,
// every time it is opened.
void TMainDataModule::createSourceActions() {
  SourceAction = addAction(OptionActionList, "SourceAction");
  VideoSourceAction = addAction(
      OptionActionList, "VideoSourceAction",
      [this](Action&) {
        UpdateVideoSourceMenu();
        CheckVideoSourceMenu();
      },
      [](Action& a) { a.setEnabled(!directDVInterleaved()); });
  VideoClipInsertAction = addAction(
      OptionActionList, "VideoClipInsertAction",
      [this](Action&) {
        // An empty path means the file dialog was cancelled, so nothing is played and the history
        // stays as it was.
        const QString path = chooseFile(*VideoClipOpenDialog);
        if (path.isEmpty()) return;
        PlayVideoClip(path);
        UpdateVideoClipHistoryMenu();
      },
      [this](Action& a) {
        // In direct video mode, both the insert item and every recent-clip item are disabled.
        const bool enabled = !OrrinGetDirectVideoModeOn();
        a.setEnabled(enabled);
        for (QAction* item : VideoClipHistoryItems->items()) item->setEnabled(enabled);
      });
  AudioSourceAction = addAction(
      OptionActionList, "AudioSourceAction",
      [this](Action&) {
        UpdateAudioSourceMenu();
        CheckAudioSourceMenu();
      },
      [](Action& a) { a.setEnabled(!(directDVInterleaved() || OrrinIsPlayVideoClip())); });
  SoundFileInsertAction = addAction(OptionActionList, "SoundFileInsertAction", [this](Action&) {
    const QString path = chooseFile(*SoundFileOpenDialog);
    if (path.isEmpty()) return;
    PlaySoundFile(path);
    UpdateSoundFileHistoryMenu();
  });
  CaptionSettingAction = addAction(OptionActionList, "CaptionSettingAction", [this](Action& a) {
    if (CaptionSettingForm == nullptr) return;
    CaptionSettingForm->exec();
    CommandHistory->add(&a, Kind::KindSource);
  });
  // Source settings are disabled while a clip plays, and the dialog is recorded as KindSource once
  // it closes.
  SourceSettingAction = addAction(
      OptionActionList, "SourceSettingAction",
      [this](Action& a) {
        if (SourceSettingForm == nullptr) return;
        SourceSettingForm->exec();
        CommandHistory->add(&a, Kind::KindSource);
      },
      [](Action& a) { a.setEnabled(!OrrinIsPlayVideoClip()); });
}

void TMainDataModule::createEncoderActions() {
  EncoderAction = addAction(OptionActionList, "EncoderAction");
  VideoEncoderAction = addAction(
      OptionActionList, "VideoEncoderAction",
      [this](Action&) {
        UpdateVideoEncoderMenu();
        CheckVideoEncoderMenu();
      },
      [](Action& a) { a.setEnabled(!OrrinGetDirectVideoModeOn()); });
  // The audio encoder is disabled only when both DV switches are on; the video encoder is disabled
  // by direct mode alone.
  AudioEncoderAction = addAction(
      OptionActionList, "AudioEncoderAction",
      [this](Action&) {
        UpdateAudioEncoderMenu();
        CheckAudioEncoderMenu();
      },
      [](Action& a) { a.setEnabled(!directDVInterleaved()); });
  struct Show {
    Action* TMainDataModule::*action;
    const char* name;
    EncoderShowControlEnum value;
  };
  // Each of the three show actions checks itself when EncoderShowControl equals its own value, so
  // they behave as a radio group.
  static constexpr Show kShows[] = {
      {&TMainDataModule::RecommendEncoderShowAction, "RecommendEncoderShowAction", Recommend},
      {&TMainDataModule::RequireEncoderShowAction, "RequireEncoderShowAction", Require},
      {&TMainDataModule::AllEncoderShowAction, "AllEncoderShowAction", All}};
  for (const Show& show : kShows) {
    this->*show.action = addAction(
        OptionActionList, show.name, [this, value = show.value](Action& a) { setEncoderShowControl(value, a); },
        [this, value = show.value](Action& a) { a.setChecked(EncoderShowControl == value); });
  }
}

void TMainDataModule::setEncoderShowControl(EncoderShowControlEnum value, Action& sender) {
  // Choosing the mode already in effect rebuilds nothing and adds no history entry.
  if (EncoderShowControl == value) return;
  EncoderShowControl = value;
  // Both dirty flags are raised so the rebuild happens even if the captions happen to match the
  // old layout.
  VideoEncoderMenuDirty = AudioEncoderMenuDirty = true;
  UpdateVideoEncoderMenu();
  UpdateAudioEncoderMenu();
  CommandHistory->add(&sender, Kind::KindEncoder);
}

// --- Sources -----------------------------------------------------------------

void TMainDataModule::updateSourceMenu(const EngineList& list, MenuSpan& items, bool& dirty,
                                       void (TMainDataModule::*click)(QAction*)) {
  // Read whole at every opening, before the menu changes: the sender's list
  // as it stands, however it changed (another sender answering, the sender
  // started again with other sources). A reply lost however often asked
  // leaves the menu as it was, a gone sender's menu is empty.
  const int count = entriesOf(list.count);
  QStringList names;
  // Reading stops at the first unanswered name, and answeredWhole then rejects the partial list.
  for (int i = 0; i < count && orrinpanel::goOnAsking(); ++i)
    names << menuCaption(fromFlat(orrinpanel::ask([&list, i] { return list.name(i); })));
  if (!answeredWhole(items)) return;
  // An unchanged, non-dirty menu keeps its items, so the selected index is not asked for.
  if (!dirty && names == itemCaptions(items)) return;  // as built: the opening moves the check marks only
  // The selection is asked only when the menu is rebuilt, to set its initial check mark.
  const int selected = orrinpanel::ask(list.selected);
  if (!answeredWhole(items)) return;
  // The dirty flag clears only after every ask was answered, so a lost reply leaves a forced
  // rebuild pending.
  dirty = false;
  items.clear();
  for (int i = 0; i < names.size(); ++i) {
    QAction* item = items.insert(i, names[i]);
    item->setCheckable(true);
    item->setChecked(i == selected);
    // The generated item is passed back to the member click handler, which finds its position in
    // the menu.
    onClick(item, [this, click](QAction* clicked) { (this->*click)(clicked); });
  }
}

void TMainDataModule::checkSourceMenu(const EngineList& list, MenuSpan& items) {
  // Item k is checked when k equals the engine's index. An index outside the menu, such as -1,
  // leaves every item unchecked.
  const int selected = orrinpanel::ask(list.selected);
  if (!orrinpanel::goOnAsking()) return;  // a lost reply moves no check mark
  const QList<QAction*> walk = items.items();
  for (int k = 0; k < walk.size(); ++k) walk[k]->setChecked(k == selected);
}

// The result is the chosen engine index, or -1 if nothing was selected. Only an index of 0 or more
// makes the caller add a history entry.
int TMainDataModule::clickSourceItem(const EngineList& list, MenuSpan& items, QAction* item, bool& dirty,
                                     void (TMainDataModule::*update)()) {
  // The engine's list may have changed since the menu was built: the walk
  // covers what both hold.
  const QList<QAction*> walk = items.items();
  const int entries = entriesOf(list.count);
  const int chosen = static_cast<int>(walk.indexOf(item));
  if (chosen < 0) return -1;
  // The count is asked before this test, so a lost count reply stops the click before anything is
  // selected.
  if (!orrinpanel::goOnAsking()) {  // a lost reply selects nothing
    noResponse();
    return -1;
  }
  // For example, if the menu shows five items but the engine now lists three, clicking the fourth
  // item (index 3) marks the list changed instead of selecting it.
  if (chosen >= entries) {
    listChanged(dirty, update);
    return -1;
  }
  // Even at a valid index, the entry must still carry the clicked item's name, or the list is
  // treated as changed.
  if (!stillListed(list, chosen, item->text(), dirty, update)) return -1;
  // Only positions present in both the menu and the engine's list get their check mark set or
  // cleared.
  const int count = std::min(entries, static_cast<int>(walk.size()));
  for (int i = 0; i < count; ++i) walk[i]->setChecked(i == chosen);
  return selectConfirmed(list, chosen) ? chosen : -1;
}

bool TMainDataModule::stillListed(const EngineList& list, int index, const QString& caption, bool& dirty,
                                  void (TMainDataModule::*update)()) {
  // The engine's name passes through menuCaption before the comparison, so a name with an
  // ampersand matches the doubled form the item shows.
  const QString name = fromFlat(orrinpanel::ask([&list, index] { return list.name(index); }));
  if (!orrinpanel::goOnAsking()) {
    noResponse();
    return false;
  }
  if (menuCaption(name) == caption) return true;
  listChanged(dirty, update);
  return false;
}

bool TMainDataModule::selectConfirmed(const EngineList& list, int index) {
  // select always reports success; whether the sender actually took the choice is judged only by
  // what the selected callback reads back.
  const auto select = [&list, index] {
    list.select(index);
    OrrinComputeVideoWindow();
    return true;
  };
  // nullopt means the reply was lost, which differs from an answer naming another entry: only the
  // second leads to NotActed.
  const auto selected = [&list, index]() -> std::optional<bool> {
    const int now = orrinpanel::ask(list.selected);
    if (!orrinpanel::lastCallAnswered()) return std::nullopt;
    return now == index;
  };
  // The sender selects on its work thread after the call returned, and
  // rebuilds meanwhile: its answer may come late, or still name the entry before.
  constexpr platform::gui::ConfirmPlan kPlan{3, 6, std::chrono::milliseconds(20)};
  // The ConfirmPlan values are passed to confirmCommand as they stand.
  switch (platform::gui::confirmCommand(select, selected, kPlan)) {
    case platform::gui::Outcome::Acted:
      return true;
    case platform::gui::Outcome::NotActed:
      showError(DW_SETTINGNOTAPPLIED);
      return false;
    default:  // unanswered: the menu's next opening shows what the sender selected
      return false;
  }
}

// While SignalEnd is pending, a timeout shows no error message.
void TMainDataModule::noResponse() {
  if (!platform::gui::SignalEnd::pending()) showError(DW_REMOTEINVOKETIMEOUT);
}

// Replays a recorded selection: the index must still name the recorded caption before it is
// selected. Any kind other than the four list kinds returns false, and no check mark is set here.
bool TMainDataModule::SelectHistoryEntry(int kind, int index, const QString& caption) {
  struct Menu {
    const EngineList& list;
    bool& dirty;
    void (TMainDataModule::*update)();
  };
  const auto menu = [this](int k) -> std::optional<Menu> {
    switch (k) {
      case Kind::KindVideoSource:
        return Menu{kVideoSources, VideoSourceMenuDirty, &TMainDataModule::UpdateVideoSourceMenu};
      case Kind::KindAudioSource:
        return Menu{kAudioSources, AudioSourceMenuDirty, &TMainDataModule::UpdateAudioSourceMenu};
      case Kind::KindVideoEncoder:
        return Menu{kVideoEncoders, VideoEncoderMenuDirty, &TMainDataModule::UpdateVideoEncoderMenu};
      case Kind::KindAudioEncoder:
        return Menu{kAudioEncoders, AudioEncoderMenuDirty, &TMainDataModule::UpdateAudioEncoderMenu};
      default:
        return std::nullopt;
    }
  }(kind);
  return menu && stillListed(menu->list, index, caption, menu->dirty, menu->update) &&
         selectConfirmed(menu->list, index);
}

// Setting the dirty flag forces the next update to rebuild the menu even if the captions compare
// equal.
void TMainDataModule::listChanged(bool& dirty, void (TMainDataModule::*update)()) {
  dirty = true;
  (this->*update)();  // its items go later: the clicked one's trigger is running
  showError(DW_LISTCHANGED);
}

void TMainDataModule::UpdateVideoSourceMenu() {
  updateSourceMenu(kVideoSources, *VideoSourceItems, VideoSourceMenuDirty, &TMainDataModule::VideoSourceMenuItemClick);
}

void TMainDataModule::UpdateAudioSourceMenu() {
  updateSourceMenu(kAudioSources, *AudioSourceItems, AudioSourceMenuDirty, &TMainDataModule::AudioSourceMenuItemClick);
}

void TMainDataModule::CheckVideoSourceMenu() { checkSourceMenu(kVideoSources, *VideoSourceItems); }
void TMainDataModule::CheckAudioSourceMenu() { checkSourceMenu(kAudioSources, *AudioSourceItems); }

void TMainDataModule::VideoSourceMenuItemClick(QAction* item) {
  const int index = clickSourceItem(kVideoSources, *VideoSourceItems, item, VideoSourceMenuDirty,
                                    &TMainDataModule::UpdateVideoSourceMenu);
  // Only a confirmed selection is recorded, together with the clicked item's caption.
  if (index >= 0) CommandHistory->addVideoSource(index, item->text());
}

void TMainDataModule::AudioSourceMenuItemClick(QAction* item) {
  const int index = clickSourceItem(kAudioSources, *AudioSourceItems, item, AudioSourceMenuDirty,
                                    &TMainDataModule::UpdateAudioSourceMenu);
  if (index >= 0) CommandHistory->addAudioSource(index, item->text());
}

// --- Encoders ----------------------------------------------------------------

void TMainDataModule::updateEncoderMenu(const EngineList& list, MenuSpan& items, std::vector<int>& indexes, bool& dirty,
                                        void (TMainDataModule::*click)(QAction*)) {
  // Read whole at every opening, as a source menu.
  const int count = entriesOf(list.count);
  std::vector<std::pair<QString, int>> entries;  // name, priority
  // Name and priority are asked in pairs, so no entry is kept with a name but no priority.
  for (int i = 0; i < count && orrinpanel::goOnAsking(); ++i) {
    QString name = fromFlat(orrinpanel::ask([&list, i] { return list.name(i); }));
    if (!orrinpanel::goOnAsking()) break;
    entries.emplace_back(std::move(name), orrinpanel::ask([&list, i] { return list.priority(i); }));
  }
  if (!answeredWhole(items)) {
    // When the items are empty, for example after a gone sender cleared them, the index map is
    // cleared too, so no stale mapping outlives its items.
    if (items.count() == 0) indexes.clear();
    return;
  }
  // The Recommended first, then a separator and the General, then a
  // separator and the Un-Recommended, each group in engine order and only
  // where it is shown and not empty.
  std::array<std::vector<int>, 3> groups;
  // groups is indexed by the priority value itself. With Require, for example, Recommended and
  // General entries are shown but Un-Recommended ones are not.
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const int priority = entries[static_cast<std::size_t>(i)].second;
    const bool shown = priority == flat::PriorityRecommended ||
                       (priority == flat::PriorityGeneral && EncoderShowControl != Recommend) ||
                       (priority == flat::PriorityUnRecommended && EncoderShowControl == All);
    if (shown) groups[static_cast<std::size_t>(priority)].push_back(i);
  }
  QStringList layout;  // each item's caption, kSeparator for a separator
  std::vector<int> order;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // With All and priorities General, Recommended, Un-Recommended for entries 0, 1 and 2, the
    // layout is name1, separator, name0, separator, name2, and the order is 1, 0, 2.
    if (g > 0 && !groups[g].empty()) layout << kSeparator;
    for (int i : groups[g]) {
      layout << menuCaption(entries[static_cast<std::size_t>(i)].first);
      order.push_back(i);
    }
  }
  // order is compared as well, because equal captions could still map to different engine indexes.
  if (!dirty && order == indexes && layout == itemCaptions(items)) return;  // as built
  dirty = false;
  items.clear();
  // indexes[k] is the engine index of the k-th non-separator item. No check marks are set here;
  // the caller's check step places them.
  indexes = std::move(order);
  for (int position = 0; position < layout.size(); ++position) {
    if (layout[position] == kSeparator) {
      items.insertSeparator(position);
      continue;
    }
    QAction* item = items.insert(position, layout[position]);
    item->setCheckable(true);
    onClick(item, [this, click](QAction* clicked) { (this->*click)(clicked); });
  }
}

void TMainDataModule::checkEncoderMenu(const EngineList& list, MenuSpan& items, const std::vector<int>& indexes) {
  const int current = orrinpanel::ask(list.selected);
  if (!orrinpanel::goOnAsking()) return;  // a lost reply moves no check mark
  // k counts only non-separator items, matching the positions in indexes.
  std::size_t k = 0;
  for (QAction* item : items.items()) {
    if (item->isSeparator()) continue;
    item->setChecked(k < indexes.size() && indexes[k] == current);
    ++k;
  }
}

int TMainDataModule::clickEncoderItem(const EngineList& list, MenuSpan& items, const std::vector<int>& indexes,
                                      QAction* item, bool& dirty, void (TMainDataModule::*update)()) {
  // At most indexes.size() non-separator items are collected, so k always stays within indexes.
  QList<QAction*> walk;  // the encoder items, each with its index entry
  for (QAction* walked : items.items())
    if (!walked->isSeparator() && walk.size() < static_cast<qsizetype>(indexes.size())) walk << walked;
  const qsizetype k = walk.indexOf(item);
  if (k < 0) return -1;
  const int index = indexes[static_cast<std::size_t>(k)];
  // No bounds test against the engine count is made here; the name check at this index is what
  // guards against a changed list.
  if (!stillListed(list, index, item->text(), dirty, update)) return -1;
  for (QAction* walked : walk) walked->setChecked(walked == item);
  return selectConfirmed(list, index) ? index : -1;
}

void TMainDataModule::UpdateVideoEncoderMenu() {
  updateEncoderMenu(kVideoEncoders, *VideoEncoderItems, VideoEncoderIndexes, VideoEncoderMenuDirty,
                    &TMainDataModule::VideoEncoderMenuItemClick);
}

void TMainDataModule::UpdateAudioEncoderMenu() {
  updateEncoderMenu(kAudioEncoders, *AudioEncoderItems, AudioEncoderIndexes, AudioEncoderMenuDirty,
                    &TMainDataModule::AudioEncoderMenuItemClick);
}

void TMainDataModule::CheckVideoEncoderMenu() {
  checkEncoderMenu(kVideoEncoders, *VideoEncoderItems, VideoEncoderIndexes);
}
void TMainDataModule::CheckAudioEncoderMenu() {
  checkEncoderMenu(kAudioEncoders, *AudioEncoderItems, AudioEncoderIndexes);
}

void TMainDataModule::VideoEncoderMenuItemClick(QAction* item) {
  const int index = clickEncoderItem(kVideoEncoders, *VideoEncoderItems, VideoEncoderIndexes, item,
                                     VideoEncoderMenuDirty, &TMainDataModule::UpdateVideoEncoderMenu);
  if (index >= 0) CommandHistory->addVideoEncoder(index, item->text());
}

void TMainDataModule::AudioEncoderMenuItemClick(QAction* item) {
  const int index = clickEncoderItem(kAudioEncoders, *AudioEncoderItems, AudioEncoderIndexes, item,
                                     AudioEncoderMenuDirty, &TMainDataModule::UpdateAudioEncoderMenu);
  if (index >= 0) CommandHistory->addAudioEncoder(index, item->text());
}

// Moves every check mark to the engine's current selection without rebuilding any menu.
void TMainDataModule::CheckAllSourceAndEncoderMenus() {
  CheckVideoSourceMenu();
  CheckAudioSourceMenu();
  CheckVideoEncoderMenu();
  CheckAudioEncoderMenu();
}

// --- Recent clips, sound files and captions ----------------------------------

void TMainDataModule::InsertRecent(QStringList& list, const QString& text) {
  // A case-insensitive match is moved to the front under the new spelling. For example, inserting
  // "a.AVI" into ["b.avi","A.avi"] gives ["a.AVI","b.avi"]. This path leaves the size unchanged,
  // so no trim is needed.
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) {
      list.removeAt(i);
      list.prepend(text);
      return;
    }
  }
  // A new entry goes to the front, and the oldest entries beyond kRecentCapacity are dropped.
  list.prepend(text);
  while (list.size() > kRecentCapacity) list.removeLast();
}

void TMainDataModule::updateHistoryMenu(const QStringList& list, MenuSpan& items,
                                        void (TMainDataModule::*click)(QAction*)) {
  items.clear();
  for (const QString& entry : list) {
    // Item positions match list positions; the quotes are part of the caption only, not of the
    // stored entry.
    QAction* item = items.append("\"" + menuCaption(entry) + "\"");
    onClick(item, [this, click](QAction* clicked) { (this->*click)(clicked); });
  }
}

int TMainDataModule::historyEntryOf(const QStringList& list, const MenuSpan& items, QAction* item) {
  const int position = items.indexOf(item);
  // A position beyond the list, such as one left from an older build, yields -1.
  return position >= 0 && position < list.size() ? position : -1;
}

void TMainDataModule::UpdateVideoClipHistoryMenu() {
  updateHistoryMenu(VideoClipHistory, *VideoClipHistoryItems, &TMainDataModule::VideoClipHistoryMenuItemClick);
}

void TMainDataModule::UpdateSoundFileHistoryMenu() {
  updateHistoryMenu(SoundFileHistory, *SoundFileHistoryItems, &TMainDataModule::SoundFileHistoryMenuItemClick);
}

void TMainDataModule::UpdateCaptionHistoryMenu() {
  updateHistoryMenu(CaptionHistory, *CaptionHistoryItems, &TMainDataModule::CaptionHistoryMenuItemClick);
}

void TMainDataModule::VideoClipHistoryMenuItemClick(QAction* item) {
  const int entry = historyEntryOf(VideoClipHistory, *VideoClipHistoryItems, item);
  if (entry < 0) return;
  // The history menu is rebuilt after playing because a successful play moves this entry to the
  // front.
  PlayVideoClip(QString(VideoClipHistory[entry]));  // the list changes under the call
  UpdateVideoClipHistoryMenu();
}

void TMainDataModule::SoundFileHistoryMenuItemClick(QAction* item) {
  const int entry = historyEntryOf(SoundFileHistory, *SoundFileHistoryItems, item);
  if (entry < 0) return;
  PlaySoundFile(QString(SoundFileHistory[entry]));
  UpdateSoundFileHistoryMenu();
}

void TMainDataModule::CaptionHistoryMenuItemClick(QAction* item) {
  const int entry = historyEntryOf(CaptionHistory, *CaptionHistoryItems, item);
  if (entry < 0) return;
  ApplyCaption(QString(CaptionHistory[entry]));
  UpdateCaptionHistoryMenu();
}

// Only a path that plays enters the recent list; the video window is recomputed whether or not
// playing succeeded.
void TMainDataModule::PlayVideoClip(const QString& path) {
  if (OrrinPlayVideoClip(toFlat(path).constData()))
    InsertRecent(VideoClipHistory, path);
  else
    showError(DW_PLAYVIDEOCLIPERROR);
  OrrinComputeVideoWindow();
}

void TMainDataModule::PlaySoundFile(const QString& path) {
  if (OrrinPlaySoundFile(toFlat(path).constData()))
    InsertRecent(SoundFileHistory, path);
  else
    showError(DW_PLAYSOUNDFILEERROR);
  OrrinComputeVideoWindow();
}

void TMainDataModule::ApplyCaption(const QString& text) {
  // What the shown dialog does not know stays as the sender has it.
  const TCaptionSettingForm* form = CaptionSettingForm;
  // With no dialog, everything is known: the caption is set, switched on and recorded.
  const bool captionKnown = form == nullptr || !form->Unknown(TCaptionSettingForm::kCaption);
  if (captionKnown) OrrinSetCaption(toFlat(text).constData());
  // The switch is sent as on unless the dialog exists and its CaptionOff flag is set.
  if (form == nullptr || !form->Unknown(TCaptionSettingForm::kSwitch))
    OrrinSetCaptionOn(!(form != nullptr && form->CaptionOff));
  // A caption the dialog marks unknown is neither sent nor recorded.
  if (captionKnown) InsertRecent(CaptionHistory, text);
}

namespace {

// Builds a numbered registry key, for example key "HistoryCaption" with 3 gives "HistoryCaption3".
QByteArray numbered(const char* key, int i) { return QByteArray(key) + QByteArray::number(i); }

// Appends `value` unless the list holds it already (letter case aside).
void appendNew(QStringList& list, const QString& value) {
  if (!list.contains(value, Qt::CaseInsensitive)) list << value;
}

// "HistoryVideoClip0" ... up to the first empty value.
void readPaths(QStringList& list, const char* key) {
  // Reading stops at the first empty value, and case-insensitive duplicates are skipped, so a list
  // may end up shorter than the stored keys.
  for (int i = 0; i < TMainDataModule::kRecentCapacity; ++i) {
    const QString value = orrinpanel::readRegistry(numbered(key, i).constData(), {});
    if (value.isEmpty()) return;
    appendNew(list, value);
  }
}

// Writes one key per entry, numbered from 0.
void writeList(const QStringList& list, const char* key) {
  for (int i = 0; i < list.size(); ++i) orrinpanel::writeRegistry(numbered(key, i).constData(), list[i]);
}

}  // namespace

void TMainDataModule::readRecentLists() {
  readPaths(VideoClipHistory, "HistoryVideoClip");
  readPaths(SoundFileHistory, "HistorySoundFile");
  // The stored count is outside input: no more than a list holds.
  const long long captions = orrinpanel::leadingInteger(orrinpanel::readRegistry("HistoryCaptionCount", "0"));
  // A stored count above kRecentCapacity still reads only kRecentCapacity entries.
  const int count = orrinpanel::clampedTo(captions, 0, kRecentCapacity);
  // Captions are read by count, not up to the first empty value, so an empty caption is kept as an
  // entry.
  for (int k = 0; k < count; ++k)
    appendNew(CaptionHistory, orrinpanel::readRegistry(numbered("HistoryCaption", k).constData(), {}));
}

void TMainDataModule::writeRecentLists() const {
  writeList(VideoClipHistory, "HistoryVideoClip");
  writeList(SoundFileHistory, "HistorySoundFile");
  // The count is written with the captions because readRecentLists reads captions by count rather
  // than stopping at an empty value.
  orrinpanel::writeRegistry("HistoryCaptionCount", QString::number(CaptionHistory.size()));
  writeList(CaptionHistory, "HistoryCaption");
}
