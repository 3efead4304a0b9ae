// proxies_pellam_double: a receiver engine of the tests' own behind the real
// skeleton, run on a host of its own, for the tests that must see each call
// that reaches an engine. It keeps the settings a settings file carries as
// state (each setter stores, its getter answers what was stored; the values
// of the settings table's rows from its defaults); every other operation is
// the links' recording fake. Its lines and commands: engine_double.h.
#include <algorithm>
#include <array>
#include <vector>

#include "PellamIfSettingsDouble.h"
#include "PellamSkel.h"
#include "engine_double.h"
#include "pellam_settings_file.h"

namespace {

// The state, guarded by one lock (the skeleton's thread sets and reads it):
// the values of the settings table's rows (generated), the rejected senders
// and the pointer slots.
class ReceiverDouble : public proxytest::FreezingDouble<PellamIfSettingsDouble> {
 public:
  unsigned getNumRejectionAddress() const override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return static_cast<unsigned>(_rejected.size());
  }
  koString getRejectionAddress(unsigned index) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return index < _rejected.size() ? _rejected[index] : koString();
  }
  // Appended as the engine does: each address once, at most the engine's
  // number of them.
  void addRejectionAddress(const koString& address) override {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (address.isEmpty() || _rejected.size() >= pellam::kMaxRejections) return;
    if (std::find(_rejected.begin(), _rejected.end(), address) == _rejected.end()) _rejected.push_back(address);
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
};

}  // namespace

int main() {
  ReceiverDouble engine;
  return proxytest::runDouble(engine, new proxytest::TellingSkel<PellamSkel>(&engine));
}
