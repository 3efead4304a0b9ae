// Catches texts a language file cannot reach: a language file that sets
// every key of a language object to a marker ("#" and the key), and the
// texts of a window tree that are no marker after it was applied.
//
//   writeMarkerFile(language.languageFilePath("xx"), language.keys());  // before the language object is made
//   ... make the language object, selectCode("xx") ...
//   EXPECT_THAT(untranslatedTexts({mainForm, dataModule}), IsEmpty());
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QObject;

namespace grapheryui_testing {

QString markerOf(const QString& key);
// Every non-empty text under `roots` (window titles, labels, buttons, group
// boxes, combo-box entries, visible actions and menu titles), each as
// "<object name>: <text>", in a fixed order.
QStringList textsUnder(const QList<QObject*>& roots);
// Writes a language file: one "<key> #<key>" line per key (UTF-8), or the
// value `marker` gives each key.
bool writeMarkerFile(const QString& path, const QStringList& keys, QString (*marker)(const QString& key) = markerOf);
// Every text under `roots` (window titles, labels, buttons, group boxes,
// combo-box entries, actions and menu titles) that is not empty, no marker
// and not matched by `allowed`, each as "<object name>: <text>".
QStringList untranslatedTexts(const QList<QObject*>& roots, const QRegularExpression& allowed = {});

}  // namespace grapheryui_testing
