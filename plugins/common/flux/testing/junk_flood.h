// A hostile peer on a media stream's group, for the tests of the receivers
// and of the programs that run them: datagrams of every kind, and whole
// sample messages of types that lie about their sizes.
//
// Threads: JunkFlood sends from a thread of its own; the rest on the caller's.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "owned_media_type.h"
#include "zemessagesender.h"

// The body of one sample message of type `mt` (its format block included) with `data`.
std::vector<uint8_t> sampleMessage(const AM_MEDIA_TYPE& mt, uint32_t sequence, std::vector<uint8_t> data = {1, 2});

// `type` (a video-info type) announcing a picture of `width` x `height` and
// fixed samples of `sampleSize` bytes.
OwnedMediaType lyingPicture(const AM_MEDIA_TYPE& type, int32_t width, int32_t height, uint32_t sampleSize);

// `type` asking for samples of 2 GiB.
OwnedMediaType lyingSampleSize(const AM_MEDIA_TYPE& type);

// Sends datagrams of any form to a group from a plain socket (a hostile peer
// need not use the transport's writer).
class RawSender {
 public:
  RawSender(const std::string& group, unsigned short port);
  ~RawSender();
  RawSender(const RawSender&) = delete;
  RawSender& operator=(const RawSender&) = delete;
  void send(const std::vector<char>& d);

 private:
  int _fd;
  sockaddr_in _to{};
};

// The peak resident memory of this process so far, in KiB.
long peakResidentKiB();

// About 500 datagrams a second of every kind (random, empty, oversized,
// headers that lie or do not fit, stray packets, whole messages of the lying
// types, each `inARow` times in a row, so that a receiver may settle on
// one), of kinds drawn and spaced at random so that the flood never keeps
// step with a stream. A valid header rightly ends the message in progress
// (the reader's rule): those go out only while `streamLock` (when given) is
// free, between the stream's messages.
class JunkFlood {
 public:
  static constexpr uint32_t kLie = 64u << 20;  // what lying headers announce, within the cap

  JunkFlood(const std::string& group, unsigned short port, std::vector<OwnedMediaType> lyingTypes,
            std::mutex* streamLock = nullptr, int inARow = 1);
  ~JunkFlood() { stop(); }
  JunkFlood(const JunkFlood&) = delete;
  JunkFlood& operator=(const JunkFlood&) = delete;
  void stop();
  int sent() const { return _sent.load(); }

 private:
  void run();
  std::vector<char> bytes(size_t n);
  // A header of the media stream, of 1024-byte packets unless given, and its serial.
  std::pair<std::vector<char>, uint32_t> header(uint32_t length, uint32_t count, uint32_t packetSize = 1024);
  std::vector<char> packet(uint32_t serial, uint32_t index, uint32_t offset, uint32_t length);

  RawSender _raw;
  zeMessageSender _typed{kStreamMedia};
  std::mutex* _streamLock;
  std::vector<OwnedMediaType> _lyingTypes;
  int _inARow;
  std::mt19937 _random{22};
  std::atomic<bool> _run{true};
  std::atomic<int> _sent{0};
  std::thread _thread;
};
