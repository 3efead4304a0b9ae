// A rebuild held in progress for as long as a test needs: media receivers
// whose rebuilds stop inside the build, where intelligent connect reports the
// decoder it inserted (a Motion JPEG stream), until the test opens the gate;
// and an engine that makes such receivers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Tessel.h"
#include "vzMediaReceiver.h"

namespace tesseltest {

class RebuildGate {
 public:
  // Inside a build: waits while the gate is closed.
  void pass() {
    std::unique_lock<std::mutex> lock(_mutex);
    ++_held;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _open; });
    --_held;
  }
  // Waits until a rebuild is held at the gate; false after the limit.
  bool waitForHeld(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, limit, [this] { return _held > 0; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
    _changed.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _open = false;  // _mutex
  int _held = 0;       // _mutex: rebuilds waiting at the gate
};

class GatedReceiver : public vzMediaReceiver {
 public:
  GatedReceiver(MediaReceiverProc proc, void* user, RebuildGate& gate) : vzMediaReceiver(proc, user), _gate(gate) {}
  using vzMediaReceiver::onGraphEvent;

 protected:
  void onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count) override {
    _gate.pass();
    vzMediaReceiver::onFiltersAdded(filters, count);
  }

 private:
  RebuildGate& _gate;
};

class GatedTessel : public Tessel {
 public:
  explicit GatedTessel(RebuildGate& gate) : _gate(gate) {}

 protected:
  vzMediaReceiver* newMediaReceiver(vzMediaReceiver::MediaReceiverProc proc, void* user) override {
    return new GatedReceiver(proc, user, _gate);
  }

 private:
  RebuildGate& _gate;
};

}  // namespace tesseltest
