/*
 * Builds the datagrams of a test flood on a media stream's multicast group and sends them from a
 * background thread. sampleMessage encodes whole messages through MediaSampleMessage. lyingPicture
 * and lyingSampleSize make copies of a type whose announced sizes disagree with what is sent.
 * RawSender puts arbitrary bytes on the group through a plain UDP socket, and peakResidentKiB
 * reads the process's peak resident memory. The JunkFlood constructor starts run on its own thread
 * at once, and stop, also called by the destructor, clears the flag and joins.
 */
#include "junk_flood.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "MediaSampleMessage.h"
#include "zefmtdata.h"
#include "zeoutputbytestream.h"

// `f` only points into `mt` and `data`, so both must stay alive until write has run.
std::vector<uint8_t> sampleMessage(const AM_MEDIA_TYPE& mt, uint32_t sequence, std::vector<uint8_t> data) {
  MediaSampleMessage::Fields f;
  f.sequence = sequence;
  f.mediaType = mt;
  f.format = mt.pbFormat;
  f.formatLength = mt.cbFormat;
  f.data = data.data();
  f.dataLength = static_cast<uint32_t>(data.size());
  zeOutputByteStream out;
  MediaSampleMessage::write(out, f);
  const char* bytes = nullptr;
  uint32_t length = 0;
  out.getBuffer(&bytes, &length);
  // Copies the stream's buffer out before the local stream is destroyed.
  return {bytes, bytes + length};
}

OwnedMediaType lyingPicture(const AM_MEDIA_TYPE& type, int32_t width, int32_t height, uint32_t sampleSize) {
  OwnedMediaType lie;
  // The result of assign is ignored; if allocation fails, the lie is an empty type.
  lie.assign(type);
  AM_MEDIA_TYPE& mt = lie.get();
  mt.bFixedSizeSamples = TRUE;
  mt.lSampleSize = sampleSize;
  // Patches only a block holding a whole VIDEOINFOHEADER, going through a local copy. For example,
  // width 64, height 64 and sampleSize 16 give a header of 64x64 with biSizeImage 16 and
  // lSampleSize 16.
  if (mt.pbFormat != nullptr && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    VIDEOINFOHEADER info;
    std::memcpy(&info, mt.pbFormat, sizeof info);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biSizeImage = sampleSize;
    std::memcpy(mt.pbFormat, &info, sizeof info);
  }
  return lie;
}

OwnedMediaType lyingSampleSize(const AM_MEDIA_TYPE& type) {
  OwnedMediaType lie;
  lie.assign(type);
  lie.get().bFixedSizeSamples = TRUE;
  // 0x7FFFFFFF, the largest positive LONG, just under 2 GiB.
  lie.get().lSampleSize = 0x7FFFFFFF;
  return lie;
}

RawSender::RawSender(const std::string& group, unsigned short port) : _fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
  _to.sin_family = AF_INET;
  _to.sin_port = htons(port);
  ::inet_pton(AF_INET, group.c_str(), &_to.sin_addr);
}

RawSender::~RawSender() { ::close(_fd); }

void RawSender::send(const std::vector<char>& d) {
  ::sendto(_fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&_to), sizeof _to);
}

// A line such as "VmHWM:   1234 kB" yields 1234: stol skips the leading spaces and stops before "
// kB". Without such a line the answer is 0.
long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

JunkFlood::JunkFlood(const std::string& group, unsigned short port, std::vector<OwnedMediaType> lyingTypes,
                     std::mutex* streamLock, int inARow)
    : _raw(group, port), _streamLock(streamLock), _lyingTypes(std::move(lyingTypes)), _inARow(inARow) {
  // _typed is the transport's own sender, used for well-formed messages; _raw is used for
  // everything else.
  _typed.setAddress(group.c_str());
  _typed.setPort(port);
  _typed.open();
  _thread = std::thread([this] { run(); });
}

void JunkFlood::stop() {
  // run checks the flag once per event, so join waits for at most one pause (under 3.6 ms) plus
  // the sends.
  _run = false;
  if (_thread.joinable()) _thread.join();
}

void JunkFlood::run() {
  auto next = std::chrono::steady_clock::now();
  size_t lie = 0;
  for (uint32_t event = 0; _run.load(); ++event) {
    // Events 0 and 1 are always kinds 0 and 1. After that, kind is 0 to 39, so each valid kind has
    // a 1 in 40 chance.
    uint32_t kind = event < 2 ? event : _random() % 40;  // both valid kinds first
    std::unique_lock<std::mutex> between;
    // `between` lives to the end of this iteration, so when taken the lock is held through the
    // sends and the pause.
    if (_streamLock != nullptr) between = std::unique_lock<std::mutex>(*_streamLock, std::defer_lock);
    // When the stream holds the lock, kinds 0 and 1 become 2 and 3, which go to the default branch
    // (oversized bytes, or a header past the cap).
    if (kind < 2 && _streamLock != nullptr && !between.try_lock()) kind += 2;
    switch (kind) {
      case 0: {  // a lying header, then fragments at both ends of what it announces
        // A random-serial header announcing kLie bytes, followed by one packet at each end of the
        // announced range.
        const auto [datagram, serial] = header(kLie, packetsFor(kLie, 1024));
        _raw.send(datagram);
        // The first packet claims 5 bytes at an offset from 10 to 909.
        _raw.send(packet(serial, 0, 10 + _random() % 900, 5));
        _raw.send(packet(serial, packetsFor(kLie, 1024) - 1, kLie - 2 * 991, 991));
        _sent += 3;
        break;
      }
      case 1: {  // whole messages of the next lying type
        if (_lyingTypes.empty()) break;
        // The lying types are taken in turn, wrapping around.
        const AM_MEDIA_TYPE& type = _lyingTypes[lie++ % _lyingTypes.size()].get();
        for (int i = 0; i < _inARow; ++i) {
          // Sequence numbers are event + i, so they are not continuous across events.
          const std::vector<uint8_t> m = sampleMessage(type, event + static_cast<uint32_t>(i));
          _typed.send(reinterpret_cast<const char*>(m.data()), static_cast<uint32_t>(m.size()));
          _sent += 2;
        }
        break;
      }
      default:
        // Kinds 2 to 39 cover every remainder 0 to 7, so all eight junk forms occur.
        switch (kind % 8) {
          case 0: _raw.send(bytes(1 + _random() % 1400)); break;
          case 1: _raw.send({}); break;
          case 2: _raw.send(bytes(kMaxPacketSize + 1 + _random() % 800)); break;
          // 2 * kLie = 128 MiB.
          case 3: _raw.send(header(2 * kLie, packetsFor(2 * kLie, 1024)).first); break;  // past the cap
          case 4: _raw.send(header(kLie, 3).first); break;                                // a wrong count
          case 5: _raw.send(header(static_cast<uint32_t>(_random()), static_cast<uint32_t>(_random()), _random()).first);
                  break;
          case 6: _raw.send(packet(static_cast<uint32_t>(_random()), _random() % 4, 0, 991)); break;
          case 7: _raw.send(bytes(1024)); break;
        }
        _sent += 1;
        break;
    }
    // The schedule advances by 0 to 3599 µs, about 1.8 ms on average (roughly 550 events a
    // second). Sleeping until an absolute time keeps send time from adding drift; a late loop does
    // not sleep.
    next += std::chrono::microseconds(_random() % 3600);
    std::this_thread::sleep_until(next);
  }
}

std::vector<char> JunkFlood::bytes(size_t n) {
  std::vector<char> d(n);
  // Each mt19937 result is truncated to its low byte.
  for (char& c : d) c = static_cast<char>(_random());
  return d;
}

std::pair<std::vector<char>, uint32_t> JunkFlood::header(uint32_t length, uint32_t count, uint32_t packetSize) {
  MulticastMessageHeader h;
  h.streamId = kStreamMedia;
  h.serial = static_cast<uint32_t>(_random());
  h.totalLength = length;
  h.packetSize = packetSize;
  h.numPackets = count;
  std::vector<char> d(MulticastMessageHeader::kSize);
  h.write(d.data());
  return {d, h.serial};
}

std::vector<char> JunkFlood::packet(uint32_t serial, uint32_t index, uint32_t offset, uint32_t length) {
  // 1024 random bytes; the header overwrites the front and the rest stays random.
  std::vector<char> d = bytes(1024);
  MulticastPacketHeader h;
  h.serial = serial;
  // Every stray packet claims the packet count of kLie, whatever serial it carries.
  h.numPackets = packetsFor(kLie, 1024);
  h.packetIndex = index;
  h.fragmentOffset = offset;
  h.fragmentLength = length;
  h.lastPacket = 1;
  h.write(d.data());
  return d;
}
