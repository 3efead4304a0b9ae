/*
 * Backs the received-sample records: each record's media type and buffer, the process-wide budget
 * for large buffers, the pool that reuses records and the lists that hold references on them.
 * setDataLength charges a large size to the atomic budget before allocating and adds the page
 * rounding afterwards, while freeData gives back the buffer's whole size. The pool claims a record
 * by moving its count from 0 to 1 under its mutex, and every kIdleHandOuts hand-outs it frees the
 * buffers of free records left unused that long.
 */
#include "ReceivedSample.h"

void ReceivedSample::setMediaType(const AM_MEDIA_TYPE& mt) {
  const AM_MEDIA_TYPE& own = _mediaType.get();
  // A steady stream keeps its type: no copy per sample.
  if (OwnedMediaType::equal(own, mt) && own.bFixedSizeSamples == mt.bFixedSizeSamples &&
      own.bTemporalCompression == mt.bTemporalCompression && own.lSampleSize == mt.lSampleSize)
    return;
  _mediaType.assign(mt);
}

namespace {

std::atomic<size_t> largeBudget{ReceivedSample::kDefaultLargeBudget};
std::atomic<size_t> largeBytes{0};

// Takes `bytes` from the budget; false when they do not fit.
bool charge(size_t bytes) {
  size_t held = largeBytes.load();
  do {
    // Testing bytes against the budget first keeps budget minus bytes from wrapping; with a 1 GiB
    // budget, 1020 MiB held and 8 MiB asked, held exceeds 1016 MiB and the charge is refused. A
    // failed exchange reloads held and the test runs again.
    if (bytes > largeBudget.load() || held > largeBudget.load() - bytes) return false;
  } while (!largeBytes.compare_exchange_weak(held, held + bytes));
  return true;
}

}  // namespace

void ReceivedSample::setLargeBudget(size_t bytes) { largeBudget.store(bytes); }
size_t ReceivedSample::getLargeBudget() { return largeBudget.load(); }
size_t ReceivedSample::getLargeBytes() { return largeBytes.load(); }

void ReceivedSample::freeData() {
  // A large buffer was charged at its full size, so that size goes back, read before the buffer is
  // freed.
  if (isLarge()) largeBytes.fetch_sub(_data.size());
  _data.free();
  _dataLength = 0;
}

bool ReceivedSample::setDataLength(uint32_t n) {
  const bool shrink = _need.note(n, _data.size());
  if (n > _data.size() || !_data || shrink) {
    freeData();
    // Charging before allocating keeps records on other threads under the budget; a failed
    // allocation refunds the charge.
    if (n >= zePageBuffer::kLarge && !charge(n)) return false;
    if (!_data.allocate(n)) {
      if (n >= zePageBuffer::kLarge) largeBytes.fetch_sub(n);
      return false;
    }
    // The pages round the size up: the budget holds what was mapped.
    if (isLarge()) largeBytes.fetch_add(_data.size() - n);
  }
  _dataLength = n;
  return true;
}

ReceivedSample* SamplePool::acquire() {
  std::lock_guard<std::mutex> hold(_lock);
  ReceivedSample* got = nullptr;
  for (auto& record : _records) {
    int expected = 0;
    if (record->_refCount.compare_exchange_strong(expected, 1)) {
      got = record.get();
      break;
    }
  }
  if (got == nullptr) {
    _records.push_back(std::make_unique<ReceivedSample>());
    got = _records.back().get();
    got->_refCount.store(1);
  }
  // Every 64th hand-out sweeps: at hand-out 128 a free record last handed out at 64 or before
  // frees its buffer, while the one just handed out (difference 0) keeps it.
  got->_handedOut = ++_handOuts;
  if (_handOuts % kIdleHandOuts == 0)
    for (auto& record : _records)
      if (_handOuts - record->_handedOut >= kIdleHandOuts) giveBackIfFree(*record);
  return got;
}

void SamplePool::giveBackFree() {
  std::lock_guard<std::mutex> hold(_lock);
  for (auto& record : _records) giveBackIfFree(*record);
}

// A free record is taken while its buffer goes, so that no hand-out finds it
// meanwhile (releases only ever lower a count).
void SamplePool::giveBackIfFree(ReceivedSample& record) {
  int expected = 0;
  if (!record._refCount.compare_exchange_strong(expected, 1)) return;
  record.freeData();
  record._refCount.store(0);
}

size_t SamplePool::getHeldBytes() const {
  std::lock_guard<std::mutex> hold(_lock);
  size_t bytes = 0;
  for (const auto& record : _records) bytes += record->getCapacity();
  return bytes;
}

size_t SamplePool::size() const {
  std::lock_guard<std::mutex> hold(_lock);
  return _records.size();
}

void SampleList::add(ReceivedSample* s) {
  if (s == nullptr) return;
  _items.push_back(s);
  s->addRef();
}

ReceivedSample* SampleList::take(uint32_t i) {
  if (i >= _items.size()) return nullptr;
  ReceivedSample* s = _items[i];
  _items.erase(_items.begin() + i);
  s->release();
  return s;
}

void SampleList::remove(uint32_t i) {
  if (i >= _items.size()) return;
  _items[i]->release();
  _items.erase(_items.begin() + i);
}

void SampleList::clear() {
  for (ReceivedSample* s : _items) s->release();
  _items.clear();
}

void SampleList::assign(const SampleList& other) {
  // Without this check clear would empty the very list being copied, and the list would end empty.
  if (&other == this) return;
  clear();
  for (ReceivedSample* s : other._items) add(s);
}
