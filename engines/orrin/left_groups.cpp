/*
 * Keeps an oldest-first list of groups left, each with its deadline. moved() resets both groups
 * named, drops the oldest entry at the cap and appends the group left, while round() prunes
 * expired entries and hands back the rest at most once per kInterval.
 */
#include "left_groups.h"

#include <algorithm>

namespace orrin {

void LeftGroups::moved(const koString& from, const koString& to, Clock::time_point now) {
  if (from == to) return;
  forget(to);
  forget(from);
  if (_groups.size() >= kMaxGroups) _groups.erase(_groups.begin());
  // An empty list has no round pending, so the first entry schedules one kInterval out; later
  // entries keep the existing schedule.
  if (_groups.empty()) _nextRound = now + kInterval;
  _groups.push_back({from, now + kSpan});
}

std::vector<koString> LeftGroups::round(Clock::time_point now) {
  std::vector<koString> due;
  if (_groups.empty() || now < _nextRound) return due;
  std::erase_if(_groups, [now](const Left& left) { return left.until <= now; });
  for (const Left& left : _groups) due.push_back(left.group);
  _nextRound = now + kInterval;
  return due;
}

void LeftGroups::forget(const koString& group) {
  std::erase_if(_groups, [&group](const Left& left) { return left.group == group; });
}

}  // namespace orrin
