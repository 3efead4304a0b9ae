// The display names of one language: entry i says that while the program
// shows UI language code i, this language is called name i.
#pragma once

#include <QString>
#include <QStringList>

class rsNotations {
 public:
  virtual ~rsNotations() = default;

  // Replaces the name of a listed code (compared without regard to case;
  // the listed spelling stays), else appends the pair.
  void set(const QString& code, const QString& name);
  int getCount() const { return static_cast<int>(_codes.size()); }
  QString getCode(int i) const { return _codes.value(i); }
  QString getName(int i) const { return _names.value(i); }

 private:
  QStringList _codes;
  QStringList _names;
};
