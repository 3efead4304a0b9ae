// Zoom maps built off the streaming thread. The streaming thread looks up the
// map of its frame's geometry; while there is none it draws the frame itself
// (zoomFrame) and may ask for one, which a builder thread of the cache then
// computes. The cache keeps the newest map.
//
// Threads: the streaming thread calls find and request; the builder thread
// builds. One lock guards the request and the map; building runs outside it,
// on a table the request shares and nobody changes (the filter builds a new
// table while the builder still holds the old one).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "bulgelens_zoom.h"

namespace bulgelens {

class ZoomMapCache {
 public:
  ZoomMapCache() = default;
  ZoomMapCache(const ZoomMapCache&) = delete;
  ZoomMapCache& operator=(const ZoomMapCache&) = delete;
  // Waits for a build under way.
  ~ZoomMapCache();

  // The map of this geometry and table, or null while there is none.
  std::shared_ptr<const ZoomMap> find(const ZoomGeometry& geometry, const OvalTable& table) const;
  // Asks for the map of this geometry and table; it replaces a request not yet
  // started, and nothing happens when that map is built or being built.
  void request(const ZoomGeometry& geometry, std::shared_ptr<const OvalTable> table);
  // Drops the map and any request; a build under way is dropped when done.
  void clear();
  // Waits until no request is pending or being built (for tests).
  void waitIdle();
  // Whether a map is kept (for tests).
  bool holdsMap() const;

 private:
  struct Request {
    ZoomGeometry geometry;
    std::shared_ptr<const OvalTable> table;
    bool same(const ZoomGeometry& g, const OvalTable& t) const;
  };

  void run();

  mutable std::mutex _lock;  // guards everything below
  std::condition_variable _changed;
  std::optional<Request> _pending;   // not yet started
  std::optional<Request> _building;  // under way
  std::optional<Request> _failed;    // the last request no map could be built for
  std::shared_ptr<const ZoomMap> _map;
  bool _dropBuilding = false;  // cleared while a build was under way
  bool _stop = false;
  std::thread _builder;  // started by the first request
};

}  // namespace bulgelens
