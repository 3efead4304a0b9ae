/*
 * Parses the number a user typed, capping its magnitude while the digits accumulate.
 */
#include "panel_numbers.h"

namespace orrinpanel {

long long leadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min(value * 10 + (text[i].unicode() - u'0'), kSaturated);
  return negative ? -value : value;
}

}  // namespace orrinpanel
