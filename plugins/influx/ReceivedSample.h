// ReceivedSample, SamplePool, SampleList: the records into which Influx reads
// accepted messages, the pool that reuses them and the lists that move them.
//
// Ownership: SamplePool::acquire hands out a record with count 1 (the owner
// reference); each list holds one more reference per record in it; a record
// whose count is 0 is free and handed out again.
//
// Memory: a large buffer (a picture of zePageBuffer::kLarge or more) is
// taken from a budget all records of the process share (every stream of a
// desk) and given back to the system when the record's last reference goes,
// so that large pictures hold nothing once they stop; small buffers stay with
// their record for reuse while the record's recent samples need them
// (zerecentneed.h), and while the pool hands the record out: one left unused
// for a while (after a burst, a stream needs fewer) gives its buffer back.
// Records and lists take no
// lock of their own (Influx guards each list); the pool's acquire is safe
// from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "owned_media_type.h"
#include "zepagebuffer.h"
#include "zerecentneed.h"

class ReceivedSample {
 public:
  void setMediaType(const AM_MEDIA_TYPE& mt);
  const AM_MEDIA_TYPE& getMediaType() const { return _mediaType.get(); }

  void setAbsoluteTime(int64_t t) { _absoluteTime = t; }
  int64_t getAbsoluteTime() const { return _absoluteTime; }

  // The bytes all records' large buffers may hold together.
  static constexpr size_t kDefaultLargeBudget = size_t{1} << 30;

  // The buffer is replaced only when n exceeds what it holds, or when the
  // record's recent samples need far less (contents not kept: the caller
  // fills it next). False, with no buffer and length 0, when a large buffer
  // does not fit the budget (or the system has no room).
  bool setDataLength(uint32_t n);
  uint32_t getDataLength() const { return _dataLength; }
  // Bytes the buffer holds.
  size_t getCapacity() const { return _data.size(); }
  uint8_t* getData() { return _data.data(); }
  const uint8_t* getData() const { return _data.data(); }
  ~ReceivedSample() { freeData(); }

  // The process's budget for large buffers, and what they hold now.
  static void setLargeBudget(size_t bytes);
  static size_t getLargeBudget();
  static size_t getLargeBytes();

  // Null sets the time absent.
  void setStartTime(const int64_t* t) { set(_start, t); }
  void setStopTime(const int64_t* t) { set(_stop, t); }
  void setMediaStart(const int64_t* t) { set(_mediaStart, t); }
  void setMediaStop(const int64_t* t) { set(_mediaStop, t); }
  const int64_t* getStartTime() const { return get(_start); }
  const int64_t* getStopTime() const { return get(_stop); }
  const int64_t* getMediaStart() const { return get(_mediaStart); }
  const int64_t* getMediaStop() const { return get(_mediaStop); }

  void setDiscontinuity(bool v) { _discontinuity = v; }
  bool getDiscontinuity() const { return _discontinuity; }
  void setSyncPoint(bool v) { _syncPoint = v; }
  bool getSyncPoint() const { return _syncPoint; }
  void setPreroll(bool v) { _preroll = v; }
  bool getPreroll() const { return _preroll; }

  void addRef() { _refCount.fetch_add(1, std::memory_order_relaxed); }
  // The last reference takes a large buffer with it (the holder of the only
  // reference is the only user: nobody can acquire or add it meanwhile).
  void release() {
    if (isLarge() && _refCount.load(std::memory_order_acquire) == 1) freeData();
    _refCount.fetch_sub(1, std::memory_order_acq_rel);
  }
  bool isLarge() const { return _data.size() >= zePageBuffer::kLarge; }
  int getRefCount() const { return _refCount.load(std::memory_order_acquire); }

 private:
  friend class SamplePool;
  static void set(std::optional<int64_t>& slot, const int64_t* t) {
    if (t != nullptr)
      slot = *t;
    else
      slot.reset();
  }
  static const int64_t* get(const std::optional<int64_t>& slot) { return slot ? &*slot : nullptr; }
  void freeData();

  std::atomic<int> _refCount{0};
  uint64_t _handedOut = 0;  // the pool's count of hand-outs when it last handed this one out
  OwnedMediaType _mediaType;
  int64_t _absoluteTime = 0;
  uint32_t _dataLength = 0;
  zePageBuffer _data;
  zeRecentNeed _need;
  std::optional<int64_t> _start, _stop, _mediaStart, _mediaStop;
  bool _discontinuity = false;
  bool _syncPoint = false;
  bool _preroll = false;
};

class SamplePool {
 public:
  SamplePool() = default;
  SamplePool(const SamplePool&) = delete;
  SamplePool& operator=(const SamplePool&) = delete;

  // Hand-outs after which a free record not handed out meanwhile gives its
  // buffer back.
  static constexpr uint64_t kIdleHandOuts = 64;

  // The first free record (count 0) with count 1, else a new one.
  ReceivedSample* acquire();
  // Every free record gives its buffer back (the stream went quiet).
  void giveBackFree();
  // Records ever made.
  size_t size() const;
  // Bytes the records' buffers hold.
  size_t getHeldBytes() const;

 private:
  // Frees the record's buffer when the record is free (under _lock).
  static void giveBackIfFree(ReceivedSample& record);

  mutable std::mutex _lock;
  std::vector<std::unique_ptr<ReceivedSample>> _records;  // holds no reference
  uint64_t _handOuts = 0;
};

class SampleList {
 public:
  SampleList() = default;
  SampleList(const SampleList&) = delete;
  SampleList& operator=(const SampleList&) = delete;
  ~SampleList() { clear(); }

  uint32_t count() const { return static_cast<uint32_t>(_items.size()); }
  ReceivedSample* get(uint32_t i) const { return i < _items.size() ? _items[i] : nullptr; }
  // Appends with one reference added; null is ignored.
  void add(ReceivedSample* s);
  // Removes entry i dropping the list's reference; null when i is out of range.
  ReceivedSample* take(uint32_t i);
  void remove(uint32_t i);
  // Drops every reference.
  void clear();
  // clear, then add every record of `other` in order.
  void assign(const SampleList& other);

 private:
  std::vector<ReceivedSample*> _items;
};
