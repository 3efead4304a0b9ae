#include "zemessagereceiver.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include "zefmtdata.h"

// Where datagram i of the batch came from.
class zeMessageReceiver::BatchSender : public zeMessageReader::SenderSource {
 public:
  BatchSender(const zeMulticastGroup& g, int i) : _g(g), _i(i) {}
  zeString getSenderAddress() const override { return _g.getSenderAddress(_i); }
  zeSenderId getSenderId() const override { return _g.getSenderId(_i); }

 private:
  const zeMulticastGroup& _g;
  const int _i;
};

namespace {
// Linux counts each datagram's own bookkeeping against the receive buffer, so
// the 8192 bytes a Windows receiver asked for hold only about seven packets
// here and a receiving thread that stalls for a moment loses whole messages.
// Receivers ask for at least the system's default (net.core.rmem_default), and
// for two of their largest messages, so that one can wait while the other is read.
constexpr int kReceiveBufferSize = 212992;
// The system grants twice what is asked and charges each datagram about twice
// its bytes and 256 more (a 1024-byte packet takes 2304): asking for its bytes
// and 128 more holds it.
constexpr uint64_t kBookkeeping = 128;
}  // namespace

zeMessageReceiver::zeMessageReceiver(uint32_t streamId)
    : _reader(streamId), _batch(new char[size_t{kBatch} * kMaxPacketSize]) {}

zeMessageReceiver::~zeMessageReceiver() { close(); }

bool zeMessageReceiver::open() {
  if (_open.load()) return false;
  bool ok = _group.open(_address, _port, _timeToLive, true, kReceiveBufferSize, zeMulticastGroup::modeReceive,
                        _tryUnicast);
  _reader.abandon();
  _batchCount = _batchNext = 0;
  _ownSince = zeThroughputMeter::now();
  _ownInBatch = false;
  _bufferFor = 0;
  _capReported = false;
  if (ok) sizeReceiveBuffer();
  if (ok && _proc != nullptr) {
    _run.store(true);
    _thread = std::make_unique<zeThread>(&zeMessageReceiver::callbackLoop, this);
    if (!_thread->isValid()) {
      _run.store(false);
      _thread.reset();
      _group.close();
      ok = false;
    }
  }
  _open.store(ok);
  _reader.resetStatistics();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ok;
}

bool zeMessageReceiver::close() {
  if (!_open.exchange(false)) return false;
  _run.store(false);
  _group.abortReceive(1);
  _group.close();  // wakes a blocked read and waits for it to leave the socket
  _receiving.waitUntilUnused();
  // Waits for the thread; never kills it. Polled, there is none: no write
  // that a poller's receive (reading _thread) could race with.
  if (_thread != nullptr) _thread.reset();
  _reader.resetStatistics();
  return true;
}

// Datagrams are read as many at once as are waiting; those after a message's last
// stay for the next call. A quiet spell is kQuietMilliseconds without one of
// the stream's own datagrams, whatever else arrived.
bool zeMessageReceiver::readMessage(const std::atomic<bool>& goOn) {
  while (goOn.load()) {
    if (_batchNext == _batchCount) {
      const uint32_t now = zeThroughputMeter::now();
      if (_ownInBatch) _ownSince = now;
      _ownInBatch = false;
      const uint32_t quietFor = now - _ownSince;
      const int r = quietFor >= uint32_t{kQuietMilliseconds}
                        ? zeMulticastGroup::kQuiet
                        : _group.receiveBatch(_batch.get(), static_cast<int>(kMaxPacketSize), kBatch, _lengths,
                                              kQuietMilliseconds - static_cast<int>(quietFor));
      if (r == zeMulticastGroup::kQuiet) {
        _batchCount = _batchNext = 0;
        _ownSince = zeThroughputMeter::now();
        _reader.idle();
        if (_proc != nullptr && _quietProc != nullptr) _quietProc(_user);  // callback mode
        continue;
      }
      if (r < 0) {
        _batchCount = _batchNext = 0;
        _reader.abandon();
        return false;
      }
      _batchCount = r;
      _batchNext = 0;
      if (r == 0) {
        _reader.drop();
        continue;
      }
    }
    const int i = _batchNext++;
    if (_lengths[i] <= 0) {  // empty, or larger than any packet
      _reader.drop();
      continue;
    }
    const char* datagram = _batch.get() + static_cast<size_t>(i) * kMaxPacketSize;
    const bool complete = _reader.take(datagram, static_cast<uint32_t>(_lengths[i]), BatchSender(_group, i));
    _ownInBatch = _ownInBatch || _reader.lastWasOwn();
    if (_reader.getLargestWireLength() > _bufferFor) sizeReceiveBuffer();
    if (complete) return true;
  }
  return false;
}

void zeMessageReceiver::sizeReceiveBuffer() {
  _bufferFor = _reader.getLargestWireLength();
  const uint64_t message = _bufferFor + _reader.getLargestDatagrams() * kBookkeeping;
  const uint64_t wanted = std::max<uint64_t>(2 * message, kReceiveBufferSize);
  const int asked = static_cast<int>(std::min<uint64_t>(wanted, INT_MAX / 2));
  const int granted = _group.setReceiveBufferSize(asked);
  if (granted > 0 && granted < asked && !_capReported) {
    _capReported = true;
    std::fprintf(stderr,
                 "zeMessageReceiver: port %u: a receive buffer for two messages of %llu bytes needs %d bytes; "
                 "the system allows %d (net.core.rmem_max)\n",
                 static_cast<unsigned>(_port), static_cast<unsigned long long>(_bufferFor), asked, granted);
  }
}

bool zeMessageReceiver::receive(char** data, uint32_t* length) {
  const zeUseCount::Scope inside(_receiving);
  *data = nullptr;
  *length = 0;
  if (_thread != nullptr || !_open.load()) return false;
  _reader.releaseMessage();  // the last call's message is used up
  if (!readMessage(_open)) return false;
  _reader.getMessage(data, length);
  return true;
}

unsigned long zeMessageReceiver::callbackLoop(void* self) {
  auto* r = static_cast<zeMessageReceiver*>(self);
  while (r->readMessage(r->_run)) {
    char* data = nullptr;
    uint32_t length = 0;
    r->_reader.getMessage(&data, &length);
    if (r->_proc != nullptr) r->_proc(data, length, r->_user);
    r->_reader.releaseMessage();
  }
  return 0;
}
