// Marks the operations an engine carries out for a remote caller, so that
// the engine can apply the rules for outside input to them (only numeric
// multicast groups, no property pages, every index and size checked).
#pragma once

namespace engines {

// True on a thread while it carries out a remote call.
bool inRemoteCall();

// Marks the calling thread for its lifetime (a skeleton's invoke holds one).
class RemoteCallScope {
 public:
  RemoteCallScope();
  ~RemoteCallScope();
  RemoteCallScope(const RemoteCallScope&) = delete;
  RemoteCallScope& operator=(const RemoteCallScope&) = delete;

 private:
  bool _outer;  // the mark before this scope
};

}  // namespace engines
