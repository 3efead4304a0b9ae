/*
 * Builds the source settings dialog and keeps its two page-name lists and two mode checkboxes in
 * step with the remote sender. Each list is a Pages record that pairs a combo box, chosen through
 * a member pointer, with the sender's count and name getters and a ListFollow. LoadSettings reads
 * both lists whole when the dialog opens. FollowPages, on each status tick, lets the ListFollow
 * ask the count and one name. ShowPages refills a combo box from its entries and enables the
 * matching property action, while both modes share one EngineFields that sets the data module's
 * actions.
 */
#include "TSourceSettingForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "TMainDataModule.h"
#include "dialog_parts.h"
#include "gui_program.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "tick_walk.h"

using namespace orrinpanel::dialog;

namespace {

// Page names a status tick asks of a list that stands, beside its count.
constexpr int kPagesPerTick = 1;

// How the sender's list of page names is asked.
platform::gui::ListFollow::Reader pagesReader(int (*count)(), const char* (*name)(int)) {
  // The reader is three callables: the count passed through engine_lists::walked with
  // kMaxListEntries, one name converted by fromFlat, and a stop test that turns true as soon as
  // goOnAsking says to stop.
  return {[count] { return engine_lists::walked(orrinpanel::ask(count), orrinpanel::kMaxListEntries); },
          [name](int i) { return orrinpanel::fromFlat(orrinpanel::ask([name, i] { return name(i); })); },
          [] { return !orrinpanel::goOnAsking(); }};
}

}  // namespace

TSourceSettingForm::TSourceSettingForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      _videoPages{&TSourceSettingForm::VideoSourcePropertyComboBox, &OrrinGetNumVideoSourcePropertyPages,
                  &OrrinGetVideoSourcePropertyPageName, platform::gui::ListFollow{kPagesPerTick}},
      _audioPages{&TSourceSettingForm::AudioSourcePropertyComboBox, &OrrinGetNumAudioSourcePropertyPages,
                  &OrrinGetAudioSourcePropertyPageName, platform::gui::ListFollow{kPagesPerTick}},
      _modes({{[] {
                 // The three answers are asked in order; the first unanswered one returns false
                 // before any action changes, so a partial set of answers never reaches the menu.
                 bool direct = false, interleaved = false, valid = false;
                 const auto into = [](bool& to) { return [&to](auto value) { to = value != 0; }; };
                 if (!orrinpanel::showAnswer(&OrrinGetDirectVideoModeOn, into(direct)) ||
                     !orrinpanel::showAnswer(&OrrinGetDVInterleavedModeOn, into(interleaved)) ||
                     !orrinpanel::showAnswer(&OrrinIsValidDVInterleavedMode, into(valid)))
                   return false;
                 TMainDataModule* dm = MainDataModule;
                 // It is enabled again here because the second function leaves both actions
                 // disabled.
                 dm->DirectVideoModeAction->setEnabled(true);
                 dm->DirectVideoModeAction->setChecked(direct);
                 dm->DVInterleavedModeAction->setChecked(interleaved);
                 // For example, direct on and valid off gives a DV interleaved action that shows
                 // the sender's value but cannot be switched.
                 dm->DVInterleavedModeAction->setEnabled(direct && valid);
                 return true;
               },
               [] {
                 // Both actions are unchecked and disabled, so neither bound checkbox claims a
                 // state.
                 for (platform::gui::Action* mode : {MainDataModule->DirectVideoModeAction,
                                                     MainDataModule->DVInterleavedModeAction}) {
                   mode->setChecked(false);
                   mode->setEnabled(false);
                 }
               }}}) {
  setObjectName("SourceSettingForm");
  TMainDataModule* dm = MainDataModule;

  VideoSourceGroupBox = named(new QGroupBox(this), "VideoSourceGroupBox");
  VideoSourcePropertyLabel = label(VideoSourceGroupBox, "VideoSourcePropertyLabel");
  VideoSourcePropertyComboBox = named(new QComboBox(VideoSourceGroupBox), "VideoSourcePropertyComboBox");
  VideoSourcePropertyButton =
      actionButton(VideoSourceGroupBox, "VideoSourcePropertyButton", dm->VideoSourcePropertyAction);
  DirectVideoModeCheckBox = named(new QCheckBox(VideoSourceGroupBox), "DirectVideoModeCheckBox");
  DVInterleavedModeCheckBox = named(new QCheckBox(VideoSourceGroupBox), "DVInterleavedModeCheckBox");
  platform::gui::bindButton(DirectVideoModeCheckBox, dm->DirectVideoModeAction);
  platform::gui::bindButton(DVInterleavedModeCheckBox, dm->DVInterleavedModeAction);
  auto* video = new QGridLayout(VideoSourceGroupBox);
  video->addWidget(VideoSourcePropertyLabel, 0, 0);
  video->addWidget(VideoSourcePropertyComboBox, 0, 1);
  video->addWidget(VideoSourcePropertyButton, 0, 2);
  video->addWidget(DirectVideoModeCheckBox, 1, 0, 1, 3);
  video->addWidget(DVInterleavedModeCheckBox, 2, 0, 1, 3);
  video->setColumnStretch(1, 1);

  AudioSourceGroupBox = named(new QGroupBox(this), "AudioSourceGroupBox");
  AudioSourcePropertyLabel = label(AudioSourceGroupBox, "AudioSourcePropertyLabel");
  AudioSourcePropertyComboBox = named(new QComboBox(AudioSourceGroupBox), "AudioSourcePropertyComboBox");
  AudioSourcePropertyButton =
      actionButton(AudioSourceGroupBox, "AudioSourcePropertyButton", dm->AudioSourcePropertyAction);
  auto* audio = new QGridLayout(AudioSourceGroupBox);
  audio->addWidget(AudioSourcePropertyLabel, 0, 0);
  audio->addWidget(AudioSourcePropertyComboBox, 0, 1);
  audio->addWidget(AudioSourcePropertyButton, 0, 2);
  audio->setColumnStretch(1, 1);

  auto* form = new QVBoxLayout(this);
  form->addWidget(VideoSourceGroupBox);
  form->addWidget(AudioSourceGroupBox);
  setFixedSize(340, 197);  // the main form grows it to its contents
}

void TSourceSettingForm::LoadSettings() {
  TMainDataModule* dm = MainDataModule;
  // A read cut short is dropped only when the sender is gone, which leaves an empty list.
  for (Pages* pages : {&_videoPages, &_audioPages}) {
    pages->follow.readWhole(pagesReader(pages->count, pages->name));
    if (!pages->follow.whole() && orrinpanel::senderGone()) pages->follow.forget();
    ShowPages(*pages);
  }
  // The modes are read after both lists.
  _modes.readAll();
  // The property actions' own updates disable their buttons again.
  dm->SourceSettingActionList->updateAll();
}

void TSourceSettingForm::FollowPages() {
  if (!isVisible()) return;
  for (Pages* pages : {&_videoPages, &_audioPages}) {
    // When asking has stopped, a sender that is merely silent keeps its list. A gone sender's list
    // is emptied once; the isEmpty test stops the box from being refilled on every tick.
    if (!orrinpanel::goOnAsking()) {
      if (!orrinpanel::senderGone() || pages->follow.entries().isEmpty()) continue;
      pages->follow.forget();
      ShowPages(*pages);
      continue;
    }
    // The box is redrawn only when the list reports Changed, so a selection the user made survives
    // the ticks that bring no change.
    if (pages->follow.turn(pagesReader(pages->count, pages->name)) == platform::gui::ListFollow::Read::Changed)
      ShowPages(*pages);
  }
  // The modes are asked again only while the sender answers, within the panel budget counted from
  // now.
  if (orrinpanel::goOnAsking())
    _modes.turn(platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget);
  MainDataModule->SourceSettingActionList->updateAll();
}

void TSourceSettingForm::ShowPages(const Pages& pages) {
  // The member pointer picks the video or the audio combo box.
  QComboBox* box = this->*pages.box;
  const QString current = box->currentText();
  const QStringList& names = pages.follow.entries();
  box->clear();
  // Clearing the edit text stops the old page name from staying in the box.
  box->setEditText({});
  box->addItems(names);
  // The page shown stays where the sender still lists it.
  box->setCurrentIndex(names.isEmpty() ? -1 : std::max(0, static_cast<int>(names.indexOf(current))));
  box->setEnabled(!names.isEmpty());
  (pages.box == &TSourceSettingForm::VideoSourcePropertyComboBox ? MainDataModule->VideoSourcePropertyAction
                                                                   : MainDataModule->AudioSourcePropertyAction)
      ->setEnabled(!names.isEmpty());
}

void TSourceSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example a restore, and they do not
  // reload; only shows the program makes read the sender again.
  if (event->spontaneous()) return;
  LoadSettings();
  GrowToContents(this);  // the property pages' names just listed
}
