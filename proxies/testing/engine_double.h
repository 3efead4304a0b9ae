// What the engine doubles of the proxy tests share (proxies_orrin_double,
// proxies_pellam_double): the real skeleton over an engine of the tests'
// own, telling the test each call it carries out, losing the reply of a
// chosen call or the chosen calls themselves; and the program's loop. One
// line on standard output for each remote call carried out ("call
// <operation>"); a remote quit ends it ("quit"). Commands on standard input:
//   frozen             "frozen 1" while a freeze is on, else "frozen 0"
//   lose NAME          "losing NAME": the reply of the next call of NAME is
//                      lost on its way (the call is carried out, and a repeat
//                      of its request answered as it was), "lost NAME" then
//   drop NAME[=B] N    "dropping NAME": the next N calls of NAME (those whose
//                      first argument byte is B) are dropped unread, as if
//                      their request was lost on the way, "dropped NAME" each
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "koObjectPtr.h"
#include "koString.h"
#include "proxy_testing.h"
#include "vzInvokeData.h"

namespace proxytest {

// An engine double's freeze and quit: freeze only notes its state, quit ends
// the double's program.
template <typename Engine>
class FreezingDouble : public Engine {
 public:
  void freeze(bool on) override { _frozen = on; }
  void quit() override { _quit = true; }

  bool frozen() const { return _frozen; }
  bool quitting() const { return _quit; }

 private:
  std::atomic<bool> _frozen{false};
  std::atomic<bool> _quit{false};
};

template <typename Skel>
class TellingSkel : public Skel {
 public:
  template <typename Engine>
  explicit TellingSkel(Engine* engine) : Skel(engine) {}

  // One command line; false for a line that is none of them.
  bool command(const std::string& line) {
    std::istringstream words(line);
    std::string verb, name;
    int count = 1;
    words >> verb >> name >> count;
    std::lock_guard<std::mutex> guard(_lock);
    if (verb == "lose") {
      _lose = name;
      std::printf("losing %s\n", name.c_str());
      return true;
    }
    if (verb != "drop") return false;
    const auto equals = name.find('=');
    _dropByte = equals == std::string::npos ? -1 : std::stoi(name.substr(equals + 1));
    _drop = name.substr(0, equals);
    _drops = count;
    std::printf("dropping %s\n", _drop.c_str());
    return true;
  }

 protected:
  ~TellingSkel() override = default;
  // Told once carried out, so that what the test asks next sees its effect.
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override {
    if (dropped(name, in)) return;
    Skel::invoke(name, in, out);
    std::printf("call %s\n", name.c_str());
    std::lock_guard<std::mutex> guard(_lock);
    if (_lose.empty() || _lose != name.c_str()) return;
    this->_remoteObject->loseReply();
    std::printf("lost %s\n", _lose.c_str());
    _lose.clear();
  }

 private:
  bool dropped(const koString& name, const vzInvokeData& in) {
    std::lock_guard<std::mutex> guard(_lock);
    if (_drops <= 0 || _drop != name.c_str()) return false;
    if (_dropByte >= 0 && (in.getDataLength() == 0 || in.getData()[0] != _dropByte)) return false;
    --_drops;
    std::printf("dropped %s\n", _drop.c_str());
    return true;
  }

  std::mutex _lock;
  std::string _lose;  // guarded by _lock
  std::string _drop;  // guarded by _lock
  int _dropByte = -1;  // guarded by _lock
  int _drops = 0;      // guarded by _lock
};

// The double's program: the skeleton opened over `engine`, commands taken
// until a remote quit or the end of the input (the test is gone).
template <typename Engine, typename Skel>
int runDouble(Engine& engine, Skel* skel) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  koObjectPtr<Skel> skeleton(skel);
  if (!skeleton->open()) return 1;
  std::printf("ready\n");
  CommandInput input;
  const auto answer = [&](const std::string& line) {
    if (line == "frozen") std::printf("frozen %d\n", engine.frozen() ? 1 : 0);
    else skeleton->command(line);
  };
  while (!engine.quitting())
    if (!input.poll(10, answer)) break;
  skeleton->close();
  std::printf("quit\n");
  return 0;
}

}  // namespace proxytest
