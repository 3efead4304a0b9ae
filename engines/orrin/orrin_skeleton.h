// The engine's skeleton: OrrinSkel that marks the operations it carries out
// as remote calls, so that the engine applies the stricter rules for
// outside callers (only multicast groups, no property pages). The calls
// that may take long (they rebuild the graph, reopen the senders, or wait
// for a graph change in progress) run on a work thread of their own, so
// that queries stay answered meanwhile (work_queue.h).
#pragma once

#include <chrono>
#include <memory>

#include "OrrinSkel.h"
#include "orrin_types.h"

namespace engines {
class WorkQueue;
}

class ORRIN_API OrrinEngineSkel : public OrrinSkel {
 public:
  explicit OrrinEngineSkel(OrrinIf* engine);

  // Waits until the long setters handed over so far have run, at most
  // `limit`; true when they have.
  bool settle(std::chrono::milliseconds limit);
  // Drops the long setters that wait and waits for the one running; after
  // close, before the engine shuts down.
  void stopWork();

 protected:
  ~OrrinEngineSkel() override;
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;

 private:
  std::unique_ptr<engines::WorkQueue> _work;
};
