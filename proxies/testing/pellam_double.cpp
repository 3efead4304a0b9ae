// proxies_pellam_double: a receiver engine of the tests' own behind the real
// skeleton, run on a host of its own, for the tests that must see each call
// that reaches an engine. It keeps the settings a settings file carries as
// state (each setter stores, its getter answers what was stored; the values
// of the settings table's rows from its defaults); every other operation is
// the links' recording fake. One line on standard output
// for each remote call carried out ("call <operation>"); a remote quit ends
// it ("quit"). Commands on standard input: "frozen" answers "frozen 1" while
// a freeze is on; "lose NAME" answers "losing NAME" and drops the reply of the
// next call of NAME (which is carried out), telling "lost NAME" then.
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PellamIfSettingsDouble.h"
#include "PellamSkel.h"
#include "pellam_settings_file.h"
#include "proxy_testing.h"

namespace {

// The state, guarded by one lock (the skeleton's thread sets and reads it):
// the values of the settings table's rows (generated), the rejected senders
// and the pointer slots.
class ReceiverDouble : public PellamIfSettingsDouble {
 public:
  unsigned getNumRejectionAddress() const override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return static_cast<unsigned>(_rejected.size());
  }
  koString getRejectionAddress(unsigned index) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return index < _rejected.size() ? _rejected[index] : koString();
  }
  void addRejectionAddress(const koString& address) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _rejected.push_back(address);
  }
  void removeRejectionAddress(unsigned index) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (index < _rejected.size()) _rejected.erase(_rejected.begin() + index);
  }
  void setPointer(int slot, int shape) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (valid(slot)) _slots[slot].shape = shape;
  }
  int getPointer(int slot) const override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return valid(slot) ? _slots[slot].shape : 0;
  }
  void setPointerPhrase(int slot, const koString& phrase) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (valid(slot)) _slots[slot].phrase = phrase;
  }
  const koString& getPointerPhrase(int slot) const override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _text = valid(slot) ? _slots[slot].phrase : koString();
    return _text;
  }
  void setPointerColor(int slot, const unsigned char* rgb) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (valid(slot) && rgb)
      for (int c = 0; c < 3; ++c) _slots[slot].rgb[c] = rgb[c];
  }
  void getPointerColor(int slot, unsigned char* rgb) const override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (valid(slot) && rgb)
      for (int c = 0; c < 3; ++c) rgb[c] = _slots[slot].rgb[c];
  }
  void freeze(bool on) override { _frozen = on; }
  void quit() override { _quit = true; }

  bool frozen() const { return _frozen; }
  bool quitting() const { return _quit; }

 private:
  struct Slot {
    int shape = 0;
    koString phrase;
    std::array<unsigned char, 3> rgb{};
  };
  static bool valid(int slot) { return slot >= 0 && slot < pellam::kPointerSlots; }

  std::vector<koString> _rejected;
  std::array<Slot, pellam::kPointerSlots> _slots{};
  mutable koString _text;
  std::atomic<bool> _frozen{false};
  std::atomic<bool> _quit{false};
};

// The skeleton, telling the test every call it carries out.
class TellingSkel : public PellamSkel {
 public:
  explicit TellingSkel(PellamIf* engine) : PellamSkel(engine) {}

  void loseNextReply(const std::string& name) {
    std::lock_guard<std::mutex> guard(_loseLock);
    _lose = name;
  }

 protected:
  ~TellingSkel() override = default;
  // Told once carried out, so that what the test asks next sees its effect.
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override {
    PellamSkel::invoke(name, in, out);
    std::printf("call %s\n", name.c_str());
    std::lock_guard<std::mutex> guard(_loseLock);
    if (_lose.empty() || _lose != name.c_str()) return;
    out.reset();  // no reply goes out
    std::printf("lost %s\n", _lose.c_str());
    _lose.clear();
  }

 private:
  std::mutex _loseLock;
  std::string _lose;  // guarded by _loseLock
};

void answer(const ReceiverDouble& engine, TellingSkel& skeleton, const std::string& line) {
  constexpr std::string_view kLose = "lose ";
  if (line == "frozen") std::printf("frozen %d\n", engine.frozen() ? 1 : 0);
  if (line.rfind(kLose, 0) != 0) return;
  skeleton.loseNextReply(line.substr(kLose.size()));
  std::printf("losing %s\n", line.substr(kLose.size()).c_str());
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ReceiverDouble engine;
  koObjectPtr<TellingSkel> skeleton(new TellingSkel(&engine));
  if (!skeleton->open()) return 1;
  std::printf("ready\n");
  proxytest::CommandInput input;
  while (!engine.quitting())
    if (!input.poll(10, [&](const std::string& line) { answer(engine, *skeleton, line); })) break;  // the test ended
  skeleton->close();
  std::printf("quit\n");
  return 0;
}
