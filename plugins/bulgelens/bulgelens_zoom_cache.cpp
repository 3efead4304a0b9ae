/*
 * Runs one builder thread that turns the newest request into a ZoomMap outside the lock, while the
 * streaming thread looks maps up with find and queues work with request. All state sits under
 * _lock. _changed wakes the builder on a new request or on stop, and wakes waitIdle when a build
 * ends. A request moves from pending to building and then becomes the kept map or the failed
 * entry. clear marks a build under way so that its result is thrown away when it finishes.
 */
#include "bulgelens_zoom_cache.h"

#include <new>
#include <utility>

namespace bulgelens {

ZoomMapCache::~ZoomMapCache() {
  {
    std::lock_guard<std::mutex> lock(_lock);
    // The builder checks _stop only at the top of its loop, so join returns after any build under
    // way has finished.
    _stop = true;
  }
  _changed.notify_all();
  // Only a thread started by a request is joinable, so a cache that never got a request has
  // nothing to join.
  if (_builder.joinable()) _builder.join();
}

bool ZoomMapCache::Request::same(const ZoomGeometry& g, const OvalTable& t) const {
  // The table matters only in the oval mode: for other masks, equal geometries are the same
  // request whatever their tables.
  return geometry == g && (g.maskType != static_cast<int>(ZoomMask::Oval) || table->shape() == t.shape());
}

std::shared_ptr<const ZoomMap> ZoomMapCache::find(const ZoomGeometry& geometry, const OvalTable& table) const {
  std::lock_guard<std::mutex> lock(_lock);
  return _map != nullptr && _map->matches(geometry, table) ? _map : nullptr;
}

void ZoomMapCache::request(const ZoomGeometry& geometry, std::shared_ptr<const OvalTable> table) {
  {
    std::lock_guard<std::mutex> lock(_lock);
    // A geometry that already failed is not queued again until clear resets _failed, so a failing
    // build is not retried on every frame.
    if ((_map != nullptr && _map->matches(geometry, *table)) || (_building && _building->same(geometry, *table)) ||
        (_failed && _failed->same(geometry, *table)))
      return;
    // Overwrites any older pending request, so only the newest one waits.
    _pending = Request{geometry, std::move(table)};
    if (!_builder.joinable()) _builder = std::thread(&ZoomMapCache::run, this);
  }
  _changed.notify_all();
}

void ZoomMapCache::clear() {
  std::lock_guard<std::mutex> lock(_lock);
  _pending.reset();
  _failed.reset();
  _map.reset();
  _dropBuilding = _building.has_value();
}

bool ZoomMapCache::holdsMap() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _map != nullptr;
}

void ZoomMapCache::waitIdle() {
  std::unique_lock<std::mutex> lock(_lock);
  _changed.wait(lock, [&] { return !_pending && !_building; });
}

void ZoomMapCache::run() {
  std::unique_lock<std::mutex> lock(_lock);
  for (;;) {
    // The moved-from _pending still holds a value, so the reset after the move is what stops the
    // next wait from seeing it as new work.
    _changed.wait(lock, [&] { return _pending || _stop; });
    if (_stop) return;
    _building = std::move(_pending);
    _pending.reset();
    // With the lock released, find and request stay free during the build; clear only sets a flag
    // and does not touch _building.
    lock.unlock();
    auto map = std::make_shared<ZoomMap>();
    bool built = false;
    try {
      built = map->build(_building->geometry, *_building->table);
    } catch (const std::bad_alloc&) {
      // No map: the streaming thread keeps drawing the frames itself.
    }
    lock.lock();
    // The exchange also resets the flag for the next build.
    if (std::exchange(_dropBuilding, false)) {
      // cleared meanwhile: the map belongs to a stream that is gone
    } else if (built) {
      _map = std::move(map);
    } else {
      // Kept, so that the same request stays ignored.
      _failed = std::move(_building);
    }
    _building.reset();
    _changed.notify_all();
  }
}

}  // namespace bulgelens
