// Influx's receiver core without COM: the hooks a filter supplies are recorded.
#pragma once

#include <atomic>

#include "influx_receiver.h"
#include "no_com.h"

class TestReceiver : public NoCom<InfluxReceiver> {
 public:
  std::atomic<bool> connected{false};
  std::atomic<int> reconnects{0};

 protected:
  bool isOutputConnected() override { return connected.load(); }
  void requestReconnect() override { reconnects.fetch_add(1); }
};
