// Settings files through a proxy, over a network that may lose any datagram:
// a save asks its queries as a load does, and writes only once every value
// came.
//
// Reading a settings file into a remote engine (the sender's and the
// receiver's proxies): every
// setter and freeze is a one-way call that nothing confirms, and the header
// datagram of a call goes out once.
//
// The load runs between freeze on and freeze off, which the engine carries
// out in the order they came; one that arrives while the engine already is
// in that state changes nothing, and no getter shows which state it is in.
// A lost freeze on costs a rebuild per graph setter, a lost freeze off
// leaves the engine torn down until its remote freeze limit ends it: so each
// goes out in copies, a few milliseconds apart (at 10 % datagram loss about
// one call in nine is lost: all five thaws, one read in 60,000).
// Each value sent is read back and sent again while the engine holds
// another; one it still does not hold is reported through the UI callback
// ("SettingNotApplied") and the load answers false. The load stops sending
// after kLoadLimit, well within the engines' remote freeze limit.
#pragma once

#include <cerrno>
#include <chrono>
#include <thread>

#include "channel_move.h"
#include "koString.h"
#include "proxy_events.h"
#include "settings_file_access.h"
#include "settings_link.h"

namespace proxies {

inline constexpr int kFreezeCopies = 3;
inline constexpr int kThawCopies = 5;
inline constexpr std::chrono::milliseconds kCopyGap{10};
// A load asks up to a few hundred queries (a full list of rejected senders
// read back), and at 10 % datagram loss about one attempt in five goes
// unanswered: ten attempts leave one load in tens of thousands stopped by a
// query, and an engine that stopped answering is known within a second.
inline constexpr int kLoadQueryAttempts = 10;
inline constexpr std::chrono::seconds kLoadLimit{20};

// How a load's or a save's queries reach the engine: each asked again while
// its reply is lost, kLoadQueryAttempts times at most, none after kLoadLimit.
inline engines::LinkOptions queryOptions(const ProxyEvents& events) {
  engines::LinkOptions options;
  options.unanswered = [&events] { return events.failures(); };
  options.queryAttempts = kLoadQueryAttempts;
  options.deadline = std::chrono::steady_clock::now() + kLoadLimit;
  return options;
}

// A save through a proxy: the path checked first, so nothing is asked for a
// file that cannot be written; then every value asked (`ask` (options), false
// at a query that stayed unanswered), then the file written whole
// (`write` ()). A failed save leaves the folder as it was, and errno says
// why: the file's cause (engines::isWritableFile, engines::writeSettings),
// or ETIMEDOUT for a query the engine did not answer.
template <typename Ask, typename Write>
bool saveSettings(const koString& path, const ProxyEvents& events, Ask ask, Write write) {
  if (!engines::isWritableFile(path)) return false;
  if (!ask(queryOptions(events))) {
    errno = ETIMEDOUT;
    return false;
  }
  return write();
}

// Runs `apply` (the engine's procedure over `proxy`, given its options, an
// engines::ApplyOptions) between freeze on and off; its answer.
template <typename Options, typename Proxy, typename Apply>
bool loadSettings(Proxy& proxy, ProxyEvents& events, Apply apply) {
  Options options;
  static_cast<engines::LinkOptions&>(options) = queryOptions(events);
  options.checkApplied = false;
  options.confirm = true;
  options.notApplied = [&events](const koString& key) { events.notApplied(key); };

  // A setter that moved this end's channel (group, time to live) moves the
  // engine's skeleton once carried out. When the engine does not answer on
  // the moved channel but still where it answered last, the setter was lost:
  // back there, so that the load reads the value and sends it again.
  Place answered = placeOf(proxy);
  options.channelMoved = [&] {
    const Place moved = placeOf(proxy);
    if (findEngine(proxy, events, answered, [&] { proxy.getTimeToLive(); }) == Found::Moved) answered = moved;
  };

  auto freeze = [&](bool on, int copies) {
    for (int i = 0; i < copies; ++i) {
      if (i > 0) std::this_thread::sleep_for(kCopyGap);
      proxy.freeze(on);
    }
  };
  freeze(true, kFreezeCopies);
  const bool applied = apply(static_cast<const Options&>(options));
  freeze(false, kThawCopies);
  return applied;
}

}  // namespace proxies
