// The engine's skeleton: PellamSkel marking the operations it carries out
// as remote calls, so that the engine applies the rules for outside input
// to them.
#pragma once

#include "PellamSkel.h"

class PellamEngineSkel : public PellamSkel {
 public:
  explicit PellamEngineSkel(PellamIf* engine) : PellamSkel(engine) {}

 protected:
  // Stops the channel's thread before this class goes.
  ~PellamEngineSkel() override;
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;
};
