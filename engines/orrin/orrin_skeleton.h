// The engine's skeleton: OrrinSkel that marks the operations it carries out
// as remote calls, so that the engine applies the stricter rules for
// outside callers (only multicast groups, no property pages).
#pragma once

#include "OrrinSkel.h"
#include "orrin_types.h"

class ORRIN_API OrrinEngineSkel : public OrrinSkel {
 public:
  explicit OrrinEngineSkel(OrrinIf* engine) : OrrinSkel(engine) {}

 protected:
  ~OrrinEngineSkel() override;
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;
};
