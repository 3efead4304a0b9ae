/*
 * Shows each standard dialog as a fresh, non-native Qt dialog built from the object's fields. The
 * user's choice is written back into those fields only when the dialog is confirmed. nameFiltersOf
 * turns the pipe-separated filter text into Qt name filters.
 */
#include "standard_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

QStringList nameFiltersOf(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  // Walks name/pattern pairs; a trailing name with no pattern part is dropped, so "A|*.a|B" gives
  // only "A (*.a)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    if (patterns.isEmpty()) continue;
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

void setUpSettingsFileDialogs(FileDialog& open, FileDialog& save) {
  for (FileDialog* dialog : {&open, &save}) {
    dialog->DefaultExt = "ini";
    dialog->Filter = "設定ファイル|*.ini";
  }
  open.Title = "設定ファイルを読込む";
  save.Title = "現在の設定を保存";
}

bool FileDialog::Execute(QWidget* parent) {
  QFileDialog dialog(parent, Title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(_kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(_kind == Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(DefaultExt);
  const QStringList filters = nameFiltersOf(Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  // A cancelled dialog, or one with no selection, leaves FileName unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().constFirst();
  return true;
}

bool ColorChooser::Execute(QWidget* parent) {
  // Red sits in the low byte, green in the next and blue in the third, so a Color of 255 opens on
  // pure red.
  QColorDialog dialog(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF), parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QColor c = dialog.currentColor();
  // Packs the colour back: (16, 32, 64) gives 16 + 8192 + 4194304 = 4202512.
  Color = c.red() + c.green() * 256 + c.blue() * 65536;
  return true;
}
