/*
 * Gathers the shown texts of QObject trees, walking each tree depth first and tagging every text
 * with its object's name. untranslatedTexts then drops the entries whose text is a "#" marker or
 * matches the allowed pattern. writeMarkerFile writes the language file whose values are those
 * markers.
 */
#include "language_markers.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace grapheryui_testing {
namespace {

void collect(QObject* object, QStringList& texts) {
  // Empty texts are skipped, so an object without text adds nothing.
  auto take = [&](const QString& text) {
    if (!text.isEmpty()) texts << object->objectName() + ": " + text;
  };
  // The type checks are not exclusive: an object that is several kinds at once, such as a window
  // that is also a label, adds one entry per match.
  if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow()) take(w->windowTitle());
  if (auto* label = qobject_cast<QLabel*>(object)) take(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(object)) take(button->text());
  if (auto* box = qobject_cast<QGroupBox*>(object)) take(box->title());
  if (auto* combo = qobject_cast<QComboBox*>(object))
    for (int i = 0; i < combo->count(); ++i) take(combo->itemText(i));
  if (auto* action = qobject_cast<QAction*>(object); action && !action->isSeparator() && action->isVisible())
    take(action->text());
  if (auto* menu = qobject_cast<QMenu*>(object)) take(menu->title());
  // Children come after their parent, in children() order, which gives a fixed order for a given
  // tree.
  for (QObject* child : object->children()) collect(child, texts);
}

}  // namespace

QString markerOf(const QString& key) { return "#" + key; }

bool writeMarkerFile(const QString& path, const QStringList& keys, QString (*marker)(const QString& key)) {
  QFile file(path);
  // Truncate replaces any earlier file; a failed open returns false before anything is written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (const QString& key : keys) file.write((key + " " + marker(key) + "\n").toUtf8());
  return true;
}

QStringList textsUnder(const QList<QObject*>& roots) {
  QStringList texts;
  for (QObject* root : roots) collect(root, texts);
  return texts;
}

QStringList untranslatedTexts(const QList<QObject*>& roots, const QRegularExpression& allowed) {
  QStringList left;
  for (const QString& entry : textsUnder(roots)) {
    // Cuts the "<name>: " prefix at the first ": ", so "okButton: #OK" gives "#OK".
    const QString text = entry.mid(entry.indexOf(": ") + 2);
    // Any text starting with "#" counts as a marker, not only "#<key>".
    if (text.startsWith('#')) continue;
    // An empty regular expression matches every text, so an empty pattern is treated as allowing
    // nothing.
    if (!allowed.pattern().isEmpty() && allowed.match(text).hasMatch()) continue;
    left << entry;
  }
  return left;
}

}  // namespace grapheryui_testing
