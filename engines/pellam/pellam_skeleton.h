// The engine's skeleton: PellamSkel marking the operations it carries out
// as remote calls, so that the engine applies the rules for outside input
// to them. The calls that stop, start or rebuild the graph or wait for it
// are handed to the engine's work thread, so that queries stay answered
// meanwhile: a query sent at once may still answer the value before.
#pragma once

#include "PellamSkel.h"

class Pellam;

class PellamEngineSkel : public PellamSkel {
 public:
  explicit PellamEngineSkel(Pellam* engine);

 protected:
  // Stops the channel's thread before this class goes.
  ~PellamEngineSkel() override;
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;

 private:
  Pellam* _engine;
};
