// zeUseCount: counts the threads inside an object's blocking calls, so that closing
// can wait until they have all left before it releases what they use.
#pragma once

#include <atomic>

class zeUseCount {
 public:
  // Held for the length of a call.
  class Scope {
   public:
    explicit Scope(zeUseCount& c) : _c(c) { _c._n.fetch_add(1); }
    ~Scope() {
      if (_c._n.fetch_sub(1) == 1) _c._n.notify_all();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    zeUseCount& _c;
  };

  // Returns once no thread is inside. The caller has first made sure that threads
  // entering from now on leave at once (an open flag cleared before, tested after
  // entering).
  void waitUntilUnused() const {
    for (int n = _n.load(); n != 0; n = _n.load()) _n.wait(n);
  }

 private:
  std::atomic<int> _n{0};
};
