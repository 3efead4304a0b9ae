/*
 * Keeps codes and names as parallel lists; set grows both together, so index i pairs them.
 */
#include "rsNotations.h"

void rsNotations::set(const QString& code, const QString& name) {
  for (qsizetype i = 0; i < _codes.size(); ++i) {
    if (_codes[i].compare(code, Qt::CaseInsensitive) == 0) {
      _names[i] = name;
      return;
    }
  }
  _codes.append(code);
  _names.append(name);
}
