// The standard dialogs a data module keeps as components: a file dialog
// (open or save) and a colour chooser. Each keeps its settings between
// showings; Execute shows a modal Qt dialog made for that one showing and
// keeps what the user chose when he confirms it.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class FileDialog {
 public:
  enum class Kind { Open, Save };
  explicit FileDialog(Kind kind) : _kind(kind) {}

  QString Title;
  // Pairs of a name and its patterns, all separated by "|"; patterns
  // separated by ";": "Setting File|*.ini|Video Clip|*.avi;*.mpg".
  QString Filter;
  // Added to a file name typed without extension when saving ("ini").
  QString DefaultExt;
  // The file chosen by the last confirmed Execute (proposed by the next one).
  QString FileName;

  // Shows the dialog modally; true when a file was chosen.
  bool Execute(QWidget* parent = nullptr);

 private:
  Kind _kind;
};

// The dialogs of the engines' settings files (".ini"), with their built-in
// texts until a language gives its own.
void setUpSettingsFileDialogs(FileDialog& open, FileDialog& save);

// The Qt name filters of a filter text: "Setting File|*.ini" gives
// "Setting File (*.ini)". A name without patterns (a text from a language
// file may be cut short) is left out.
QStringList nameFiltersOf(const QString& filter);

class ColorChooser {
 public:
  // R + G x 256 + B x 65536, as the engines' colour settings count.
  int Color = 0;

  // Shows the chooser modally on Color; true (and Color changed) when confirmed.
  bool Execute(QWidget* parent = nullptr);
};
