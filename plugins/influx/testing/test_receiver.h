// Influx's receiver core without COM: the hooks a filter supplies are recorded.
#pragma once

#include <atomic>

#include "influx_receiver.h"
#include "no_com.h"

class TestReceiver : public NoCom<InfluxReceiver> {
 public:
  std::atomic<bool> connected{false};
  std::atomic<int> reconnects{0};
  // While not 0, the settle rule's clock stands still there: only the count
  // of samples settles a type, however slowly a busy machine takes them.
  std::atomic<uint32_t> clockStopsAt{0};

 protected:
  bool isOutputConnected() override { return connected.load(); }
  void requestReconnect() override { reconnects.fetch_add(1); }
  uint32_t clockMs() const override {
    const uint32_t stopped = clockStopsAt.load();
    return stopped != 0 ? stopped : InfluxReceiver::clockMs();
  }
};
