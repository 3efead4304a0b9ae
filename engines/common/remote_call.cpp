/*
 * Keeps the mark in a thread_local flag. Each scope saves the previous value and restores it, so
 * nested scopes unwind correctly.
 */
#include "remote_call.h"

namespace engines {

namespace {
thread_local bool tRemoteCall = false;
}  // namespace

bool inRemoteCall() { return tRemoteCall; }

RemoteCallScope::RemoteCallScope() : _outer(tRemoteCall) { tRemoteCall = true; }

RemoteCallScope::~RemoteCallScope() { tRemoteCall = _outer; }

}  // namespace engines
