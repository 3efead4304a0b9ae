#include "Tesselproxy.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>
#include <thread>
#include <utility>

#include "channel_move.h"
#include "rmilink/rmi_codec.h"
#include "settings_file_access.h"
#include "settings_link.h"
#include "settings_load.h"
#include "tessel_settings_file.h"

Tesselproxy::~Tesselproxy() = default;

namespace {
const koString kAddressCall("_property_Address");
}  // namespace

void Tesselproxy::setAddress(const koString& address) {
  vzInvokeData arguments;
  rmilink::put(arguments, address);
  _remoteInterface->invoke(kAddressCall, arguments);
  followAddress(address);
}

bool Tesselproxy::moveAddress(const koString& address) {
  return proxies::confirmMove(*this, _events, kAddressCall, [&] { setAddress(address); },
                              [&] { getVideoWindowMinimize(); });
}

void Tesselproxy::setTimeToLive(unsigned long timeToLive) {
  static const koString kName("_property_TimeToLive");
  vzInvokeData arguments;
  rmilink::put(arguments, timeToLive);
  _remoteInterface->invoke(kName, arguments);
  followTimeToLive(timeToLive);
}

bool Tesselproxy::writeIniFile(const koString& path) {
  std::vector<koString> addresses;
  const auto ask = [&](const engines::LinkOptions& options) {
    engines::SettingsLink<Tesselproxy> link(*this, options);
    const int count = link.ask([](Tesselproxy& e) { return e.getNumMediaReceiver(); });
    for (int i = 0; i < count && i < static_cast<int>(tessel::kMaxStreams) && !link.stopped(); ++i)
      addresses.push_back(link.ask([i](Tesselproxy& e) { return e.getMediaReceiverAddress(i); }));
    return !link.stopped() && count >= 0;  // a count below 0 is no list
  };
  return proxies::saveSettings(path, _events, ask, [&] { return tessel::writeStreamList(path, addresses); });
}

namespace {

// The desk carries requests out on its status tick, once a second, and its
// list changes with each add carried out: a list that stood still this long
// after the last request has had every request queued before carried out.
constexpr auto kSettle = std::chrono::seconds(3);
// Before the list moved after the last request the desk may still wait for
// its tick, and the stream it starts first can take over three seconds on a
// busy machine: a list still since requests the engine all queued is given
// this long before an add it did not carry out counts as refused. A request
// whose reply was lost may be lost itself, and goes again after kSettle.
constexpr auto kFirstSettle = std::chrono::seconds(8);
constexpr auto kPoll = std::chrono::milliseconds(200);
// The desk adds a stream in about a tenth of a second (its receiver opened
// four times, each open waiting 20 ms), a busy machine's desk slower, and at
// 10 % datagram loss a file of 64 streams replacing 64 took up to 15 s on a
// quiet machine. So a load is given this long for each stream its file
// lists, beyond the loads' own limit.
constexpr auto kLimitPerStream = std::chrono::milliseconds(250);

// One read of a stream list into the engine. The engine's host takes the
// queued removals, then the queued adds, and carries them out in that order;
// a removal queued while it takes them waits for its next take, after adds
// that came later. A request whose reply was lost may or may not have been
// queued. So the adds up to one are known carried out once its stream shows,
// when it was missing as it went out, and with them the removals before it
// whose reply was lost (one the engine queued holds its stream while it
// waits, and is not sent again); the removals up to one
// once its stream shows no more often than it will after it; all requests
// once the list stood still for kSettle (kFirstSettle before it moved).
// Then what is still not the file's is requested again: a stream not the
// file's, or the later of two copies, is removed, a missing one added again
// (at the end), unless the engine had queued its add and had room for it (no
// stream to remove showed): that add was refused, and the desk told its user
// so.
class StreamLoad {
 public:
  StreamLoad(Tesselproxy& proxy, proxies::ProxyEvents& events, engines::SettingsLink<Tesselproxy>& link,
             std::chrono::steady_clock::time_point deadline, const tessel::StreamList& file)
      : _proxy(proxy),
        _events(events),
        _link(link),
        _deadline(deadline),
        _wanted(file.addresses),
        _keys(file.keys),
        _unlisted(file.refused),
        _refused(file.addresses.size()) {}

  bool run() {
    if (!readList() || !requestFirst()) return false;
    while (!finished()) {
      std::this_thread::sleep_for(kPoll);
      const std::vector<koString> before = _list;
      if (!readList()) break;
      const auto now = std::chrono::steady_clock::now();
      if (_list != before) {
        _quietSince = now;
        _moved = true;
      }
      if (!judge(now - _quietSince >= (_moved || _unansweredSince ? kSettle : kFirstSettle))) return false;
    }
    // The file's streams once each, in any order, as last read. The
    // file's entries that list no stream are named first, then those
    // missing when the time ran out, else those refused.
    const bool late = std::chrono::steady_clock::now() >= _deadline;
    bool loaded = whole() && _unlisted.empty();
    if (late || !_link.stopped())
      for (const koString& key : _unlisted) _events.notApplied(key);
    for (std::size_t i = 0; i < _wanted.size(); ++i)
      if (shows(i) == 0) {
        loaded = false;
        if (late || (_refused[i] && !_link.stopped())) _events.notApplied(_keys[i]);
      }
    return loaded;
  }

 private:
  struct Request {
    bool add;
    std::size_t stream;  // an add's, index into the file's list
    int index;           // a removal's, as it went out
    koString removed;    // a removal's stream
    std::size_t left;    // times the removal's stream shows once it is carried out, at most
    bool queued;         // else its reply was lost
    bool wasMissing;     // an add's stream, as it went out
  };

  bool sending(bool add) const {
    return std::any_of(_sent.begin(), _sent.end(), [add](const Request& r) { return r.add == add; });
  }
  // Removals on their way move only the streams from the lowest index they
  // went out with, and adds only append: the streams below it stand as read
  // before. Those from it are read again from the last down, so that a
  // removal carried out meanwhile moves only streams already read: none is
  // missed, though one may be read twice or after it went. A list read so
  // holds a stream twice where one was read twice; else each of its streams
  // that went was taken by a removal on its way. So, while the list holds
  // none twice and unless another hand moves streams, a stream found where
  // it stood as read before, or where it will stand once every removal on
  // its way is carried out, that no add on its way brings again, shows that
  // the streams below it stand so too: the read stops there. Such a read is
  // exact only where no removal was on its way; the next one reads again
  // from where it may be wrong.
  bool readList() {
    const int count = std::min(_link.ask([](Tesselproxy& e) { return e.getNumMediaReceiver(); }),
                               static_cast<int>(tessel::kMaxStreams));
    const bool removing = sending(false);
    auto from = std::min(_unsureFrom, _list.size());
    for (const Request& r : _sent)
      if (!r.add) from = std::min(from, static_cast<std::size_t>(r.index));
    // Else another hand removed streams.
    if (count < static_cast<int>(removing ? from : _list.size())) from = 0;
    // The list once every removal on its way is carried out.
    std::vector<koString> after = _list;
    for (const Request& r : _sent)
      if (const auto at = std::find(after.begin(), after.end(), r.removed); !r.add && at != after.end())
        after.erase(at);
    const bool once =
        std::all_of(_list.begin(), _list.end(), [this](const koString& a) { return this->count(a) == 1; });
    const std::vector<koString>* below = &_list;
    std::vector<koString> list;
    for (int i = count; i-- > static_cast<int>(from);) {
      koString address = _link.ask([i](Tesselproxy& e) { return e.getMediaReceiverAddress(i); });
      if (address.isEmpty()) continue;
      const auto at = static_cast<std::size_t>(i);
      const std::vector<koString>* stood = stands(_list, at, address)  ? &_list
                                           : stands(after, at, address) ? &after
                                                                        : nullptr;
      if (stood != nullptr && once && !adding(address)) {
        below = stood;
        from = at + 1;
        break;
      }
      list.push_back(std::move(address));
    }
    if (_link.stopped()) return false;
    list.insert(list.end(), below->rend() - static_cast<std::ptrdiff_t>(from), below->rend());
    _list.assign(list.rbegin(), list.rend());
    _unsureFrom = removing ? from : std::numeric_limits<std::size_t>::max();
    return true;
  }
  static bool stands(const std::vector<koString>& streams, std::size_t i, const koString& address) {
    return i < streams.size() && streams[i] == address;
  }
  bool adding(const koString& address) const {
    return std::any_of(_sent.begin(), _sent.end(),
                       [&](const Request& r) { return r.add && _wanted[r.stream] == address; });
  }
  bool exact() const { return _unsureFrom == std::numeric_limits<std::size_t>::max(); }
  std::size_t count(const koString& address) const {
    return static_cast<std::size_t>(std::count(_list.begin(), _list.end(), address));
  }
  std::size_t shows(std::size_t stream) const { return count(_wanted[stream]); }
  bool wanted(const koString& address) const {
    return std::find(_wanted.begin(), _wanted.end(), address) != _wanted.end();
  }
  // Indices of the streams that are not the file's, or show a second time.
  std::vector<int> extra() const {
    std::vector<int> indices;
    for (auto at = _list.begin(); at != _list.end(); ++at)
      if (!wanted(*at) || std::find(_list.begin(), at, *at) != at) indices.push_back(static_cast<int>(at - _list.begin()));
    return indices;
  }
  // Each stream of the file once, but those refused, and no other.
  bool whole() const {
    for (std::size_t i = 0; i < _wanted.size(); ++i)
      if (shows(i) == 0 && !_refused[i]) return false;
    return extra().empty();
  }
  // No add still on its way may change a list read whole.
  bool finished() const { return !sending(true) && _waiting.empty() && whole(); }

  // A request the engine answered false (its queue is full) ends the load.
  bool send(bool add, std::size_t stream, int index) {
    const unsigned long before = _events.failures();
    const bool wasMissing = add && shows(stream) == 0;
    const bool queued =
        add ? _proxy._requestAddMediaReceiver(_wanted[stream]) : _proxy._requestRemoveMediaReceiver(index);
    _quietSince = std::chrono::steady_clock::now();
    const bool answered = _events.failures() == before;
    _unansweredSince = (!_moved && _unansweredSince) || !answered;
    _moved = false;
    Request request{add, stream, index, koString(), 0, answered, wasMissing};
    if (!add) {
      // Each removal on its way holds a stream of the list as read, from
      // the last down.
      request.removed = _list[static_cast<std::size_t>(index)];
      const auto earlier = static_cast<std::size_t>(std::count_if(
          _sent.begin(), _sent.end(), [&](const Request& r) { return !r.add && r.removed == request.removed; }));
      request.left = count(request.removed) - std::min(earlier + 1, count(request.removed));
    }
    _sent.push_back(std::move(request));
    return queued || !answered;
  }
  // Streams that go before any add: those of the first round's removals the
  // engine queued (each holds its stream, and all came before every add)
  // that are not the file's, so that no add brings one back, while listed.
  std::ptrdiff_t leaving() const {
    std::ptrdiff_t count = 0;
    for (auto at = _leaving.begin(); at != _leaving.end(); ++at)
      if (!wanted(*at) && std::count(_leaving.begin(), at, *at) < std::count(_list.begin(), _list.end(), *at)) ++count;
    return count;
  }
  // As many of the streams waiting as the engine has room for, in their
  // order, though every other removal on its way were lost and every add
  // carried out: an add into a full engine fails.
  bool requestWaiting() {
    const auto coming = std::count_if(_sent.begin(), _sent.end(), [this](const Request& r) {
      return r.add && shows(r.stream) == 0;
    });
    const auto room = static_cast<std::ptrdiff_t>(tessel::kMaxStreams) - static_cast<std::ptrdiff_t>(_list.size()) -
                      coming + leaving();
    const auto now = _waiting.begin() + std::clamp<std::ptrdiff_t>(room, 0, static_cast<std::ptrdiff_t>(_waiting.size()));
    const bool sent = std::all_of(_waiting.begin(), now, [this](std::size_t s) { return send(true, s, 0); });
    _waiting.erase(_waiting.begin(), now);
    return sent;
  }
  // From the last, so that each index names its stream when its turn comes.
  bool requestRemovals(const std::vector<int>& indices) {
    return std::all_of(indices.rbegin(), indices.rend(), [this](int i) { return send(false, 0, i); });
  }

  // The engine's first streams are kept as far as they equal the file's;
  // the rest are removed, then the rest of the file's added in its order,
  // as far as there is room once the removals the engine queued are done.
  bool requestFirst() {
    std::size_t kept = 0;
    while (kept < _list.size() && kept < _wanted.size() && _list[kept] == _wanted[kept]) ++kept;
    std::vector<int> rest(_list.size() - kept);
    std::iota(rest.begin(), rest.end(), static_cast<int>(kept));
    _waiting.resize(_wanted.size() - kept);
    std::iota(_waiting.begin(), _waiting.end(), kept);
    if (!requestRemovals(rest)) return false;
    for (const Request& removal : _sent)
      if (removal.queued) _leaving.push_back(removal.removed);
    return requestWaiting();
  }

  // Drops the requests known carried out and requests again what they left
  // wrong; removals only after an exact read.
  bool judge(bool settled) {
    // The engine carries removals out in order: those up to one whose stream
    // shows no more often than it will after it are carried out (or lost).
    for (auto at = _sent.rbegin(); at != _sent.rend(); ++at)
      if (!at->add && count(at->removed) <= at->left) {
        const auto end = at.base();
        _sent.erase(std::remove_if(_sent.begin(), end, [](const Request& r) { return !r.add; }), end);
        break;
      }
    std::size_t done = settled ? _sent.size() : 0;
    for (std::size_t k = _sent.size(); k > done; --k)
      if (_sent[k - 1].add && _sent[k - 1].wasMissing && shows(_sent[k - 1].stream) > 0) {
        done = k;
        break;
      }
    const auto known = _sent.begin() + static_cast<std::ptrdiff_t>(done);
    const std::vector<int> extra = this->extra();
    for (auto request = _sent.begin(); request != known; ++request) {
      if (!request->add || shows(request->stream) > 0) continue;
      if (request->queued && extra.empty())
        _refused[request->stream] = true;
      else
        _waiting.push_back(request->stream);
    }
    _sent.erase(std::remove_if(_sent.begin(), known,
                               [settled](const Request& r) { return settled || r.add || !r.queued; }),
                known);
    if (_sent.empty()) {
      // Nothing on its way: every stream missing, also one a removal took.
      _waiting.clear();
      for (std::size_t i = 0; i < _wanted.size(); ++i)
        if (shows(i) == 0 && !_refused[i]) _waiting.push_back(i);
    }
    return (!exact() || sending(false) || requestRemovals(extra)) && requestWaiting();
  }

  Tesselproxy& _proxy;
  proxies::ProxyEvents& _events;
  engines::SettingsLink<Tesselproxy>& _link;
  const std::chrono::steady_clock::time_point _deadline;  // the link's
  const std::vector<koString>& _wanted;
  const std::vector<koString>& _keys;
  const std::vector<koString>& _unlisted;  // keys of the file's entries that are no group
  std::vector<bool> _refused;
  std::vector<koString> _list;  // the engine's streams, as last read
  // Of _list, from where the last read may be wrong: it was made while a
  // removal could be carried out.
  std::size_t _unsureFrom = std::numeric_limits<std::size_t>::max();
  std::vector<Request> _sent;   // not yet known carried out, in the order sent
  std::vector<std::size_t> _waiting;  // streams to add once the engine has room
  std::vector<koString> _leaving;     // streams the first round's removals took
  std::chrono::steady_clock::time_point _quietSince;
  bool _moved = false;            // the list changed since the last request
  bool _unansweredSince = false;  // a request since it last changed lost its reply
};

}  // namespace

bool Tesselproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  // A file without the section changes nothing.
  const auto list = tessel::readStreamList(path, tessel::kMaxStreams);
  if (!list) return false;
  engines::LinkOptions options;
  options.unanswered = [this] { return _events.failures(); };
  options.queryAttempts = proxies::kLoadQueryAttempts;
  options.deadline = std::chrono::steady_clock::now() + proxies::kLoadLimit +
                     kLimitPerStream * static_cast<long>(list->addresses.size());
  engines::SettingsLink<Tesselproxy> link(*this, options);
  return StreamLoad(*this, _events, link, options.deadline, *list).run();
}
