// Influx's receiver core without COM: the hooks a filter supplies are recorded.
#pragma once

#include <atomic>

#include "influx_receiver.h"

// Answers IUnknown for a class used by value in a test.
template <class Base>
class NoCom : public Base {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

class TestReceiver : public NoCom<InfluxReceiver> {
 public:
  std::atomic<bool> connected{false};
  std::atomic<int> reconnects{0};

 protected:
  bool isOutputConnected() override { return connected.load(); }
  void requestReconnect() override { reconnects.fetch_add(1); }
};
