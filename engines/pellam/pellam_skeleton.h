// The engine's skeleton: PellamSkel marking the operations it carries out
// as remote calls, so that the engine applies the rules for outside input
// to them. The calls that stop, start or rebuild the graph or wait for it
// are handed to the engine's work thread, so that queries stay answered
// meanwhile: a query sent at once may still answer the value before.
#pragma once

#include <functional>

#include "PellamSkel.h"

class PellamEngineSkel : public PellamSkel {
 public:
  // Hands a call that may take long to the engine's work thread under its
  // key (Pellam::handRemote); false when dropped.
  using Hand = std::function<bool(int key, std::function<void()> call)>;

  PellamEngineSkel(PellamIf* engine, Hand hand);

 protected:
  // Stops the channel's thread before this class goes.
  ~PellamEngineSkel() override;
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;

 private:
  const Hand _hand;
};
