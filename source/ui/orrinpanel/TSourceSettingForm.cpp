#include "TSourceSettingForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "TMainDataModule.h"
#include "dialog_parts.h"
#include "gui_program.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"

using namespace orrinpanel::dialog;

namespace {

// Lists the page names of a source; the list is enabled when there are any.
int fillPages(QComboBox* box, int (*count)(), const char* (*name)(int)) {
  box->clear();
  box->setEditText({});
  const int n = engine_lists::walked(orrinpanel::ask(count), orrinpanel::kMaxListEntries);
  for (int i = 0; i < n && orrinpanel::goOnAsking(); ++i)
    box->addItem(orrinpanel::fromFlat(orrinpanel::ask([name, i] { return name(i); })));
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  box->setEnabled(box->count() > 0);
  return box->count();
}

}  // namespace

TSourceSettingForm::TSourceSettingForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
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
  const int videoPages = fillPages(VideoSourcePropertyComboBox, &OrrinGetNumVideoSourcePropertyPages,
                                   &OrrinGetVideoSourcePropertyPageName);
  const int audioPages = fillPages(AudioSourcePropertyComboBox, &OrrinGetNumAudioSourcePropertyPages,
                                   &OrrinGetAudioSourcePropertyPageName);
  dm->VideoSourcePropertyAction->setEnabled(videoPages > 0);
  dm->AudioSourcePropertyAction->setEnabled(audioPages > 0);
  const bool direct = OrrinGetDirectVideoModeOn();
  dm->DirectVideoModeAction->setChecked(direct);
  dm->DVInterleavedModeAction->setChecked(OrrinGetDVInterleavedModeOn());
  const bool valid = OrrinIsValidDVInterleavedMode();
  dm->DVInterleavedModeAction->setEnabled(direct && valid);
  // The property actions' own updates disable their buttons again.
  dm->SourceSettingActionList->updateAll();
}

void TSourceSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  LoadSettings();
  GrowToContents(this);  // the property pages' names just listed
}
