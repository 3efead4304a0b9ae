// The about box: the program's icon, its name and version line, and an OK
// button that the program binds to its data module's VersionInfoOKAction.
// Fixed size, stays on top. Each program creates it at start (without
// owner), centres it, shows it modally from its version action and frees
// it at close.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class vzLanguage;

class TVersionInfoForm : public QDialog {
 public:
  // What differs per program.
  struct Design {
    QString iconImageName;        // e.g. "SenderRemoteIconImage"
    QString iconBorderPanelName;  // e.g. "SenderRemoteIconBorderPanel"
    QPixmap icon;                 // 64 x 64
    bool multiStream = false;     // the multi-stream programs' layout (345 x 159, teal border panel)
  };

  explicit TVersionInfoForm(const Design& design, QWidget* owner = nullptr);

  // The caption ("vfCaption") and the name line ("vfVersionInfoSoftwareNameLabelCaption").
  static void addTexts(vzLanguage& language, TVersionInfoForm* form, const QString& nameJa, const QString& nameEn);

  QLabel* IconImage;
  QFrame* IconBorderPanel;
  QLabel* VersionInfoSoftwareNameLabel;
  QPushButton* VersionInfoOKButton;
};

// A program's 64 x 64 icon, drawn in its accent colour: a screen with a
// pointer, and the program's letter.
QPixmap drawProgramIcon(const QColor& accent, QChar letter);
