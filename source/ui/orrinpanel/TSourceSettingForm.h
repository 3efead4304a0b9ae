// The source settings dialog: the property pages of the remote sender's
// video and audio sources (listed only: a page cannot open across
// machines, so the property buttons stay disabled) and the direct video
// and DV interleaved modes (the data module's actions). Opening, and
// switching direct video mode, fill it from the engine; while it shows, each
// status tick follows the sender's page lists (ListFollow: each one's count
// and a name in turn, the whole list where they differ). A lost reply
// leaves a list as it was; a gone sender's lists are empty. Modes the sender
// left unanswered show neither on nor off (their boxes disabled) and are
// asked again at each status tick until it answers.
//
// GUI thread only.
#pragma once

#include <QDialog>

#include "engine_fields.h"
#include "list_follow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TSourceSettingForm : public QDialog {
 public:
  explicit TSourceSettingForm(QWidget* owner = nullptr);

  void LoadSettings();
  // A status tick while the dialog shows: the page lists follow the
  // sender's (after a tick that went unanswered: a gone sender's, none).
  void FollowPages();

  QGroupBox* VideoSourceGroupBox;
  QLabel* VideoSourcePropertyLabel;
  QComboBox* VideoSourcePropertyComboBox;
  QPushButton* VideoSourcePropertyButton;
  QCheckBox* DirectVideoModeCheckBox;
  QCheckBox* DVInterleavedModeCheckBox;
  QGroupBox* AudioSourceGroupBox;
  QLabel* AudioSourcePropertyLabel;
  QComboBox* AudioSourcePropertyComboBox;
  QPushButton* AudioSourcePropertyButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // A source's page names, and how the sender is asked for them.
  struct Pages {
    QComboBox* TSourceSettingForm::*box;
    int (*count)();
    const char* (*name)(int);
    platform::gui::ListFollow follow;
  };
  // The names `pages` holds into its list, enabled when there are any;
  // the property actions follow.
  void ShowPages(const Pages& pages);
  Pages _videoPages;
  Pages _audioPages;
  platform::gui::EngineFields _modes;  // the direct video and DV interleaved modes, as one
};
