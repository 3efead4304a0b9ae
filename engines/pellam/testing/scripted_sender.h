// A sender for the receiver's tests: the status records of a HeraldaSender
// and the media samples an Outflux graph would send (the main and second
// video, the sound, the presenter's pointer), each one MediaSampleMessage
// on its port of the group, from pictures and records the test scripts.
//
// Threading: the setters and announce come from the test's thread; one
// thread of the sender's own sends everything.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Heralda.h"
#include "koObjectPtr.h"
#include "koString.h"

class HeraldaSender;
class zeMessageSender;

namespace pellamtest {

// An RGB picture, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width x height x 3

  static Picture solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // Every pixel tells where it lies: red x mod 256, green y mod 256, blue
  // 8 + 64 (x / 256) + 16 (y / 256).
  static Picture coordinates(int width, int height);
  // The place a coordinates() pixel names; false for another colour.
  static bool placeOf(const std::uint8_t* rgb, int& x, int& y);

  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  bool empty() const { return width <= 0 || height <= 0; }
};

class ScriptedSender {
 public:
  explicit ScriptedSender(const koString& group, int framesPerSecond = 25);
  ~ScriptedSender();
  ScriptedSender(const ScriptedSender&) = delete;
  ScriptedSender& operator=(const ScriptedSender&) = delete;

  // What goes out from the next frame on; an empty picture sends nothing.
  void setMain(Picture picture);
  void setSub(Picture picture);
  // DV frames (each one frame of a 625/50 interleaved DV clip) on the main
  // video's port instead of its picture; none: the picture again.
  void setDV(std::vector<std::vector<std::uint8_t>> frames);
  // The caption as user data of the main video (64 bytes, zero-padded); raw
  // bytes as they are, to send what no sender would.
  void setCaption(const std::string& caption);
  void setUserData(std::vector<std::uint8_t> bytes);
  void setAudio(bool on);
  // The presenter's pointer, normalised (a fraction of the picture); none
  // stops the pointer stream.
  void setPointer(std::optional<std::pair<float, float>> position);

  // Sends the record once, soon.
  void announce(const Heralda& record);
  // Repeats the last record every `ms` (as a sender's host does); 0 stops.
  void repeatEvery(unsigned ms);

  void start();
  void stop();
  // Main video frames sent so far.
  int framesSent() const { return _frames; }
  // When the last status record went out.
  std::chrono::steady_clock::time_point lastStatusSent() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastStatusSent;
  }
  const koString& group() const { return _group; }

 private:
  void loop();
  void sendFrame();

  const koString _group;
  const int _framesPerSecond;
  std::unique_ptr<zeMessageSender> _main, _sub, _audio, _pointer;
  koObjectPtr<HeraldaSender> _status;

  mutable std::mutex _mutex;  // guards everything up to _wake
  Picture _mainPicture, _subPicture;
  std::vector<std::vector<std::uint8_t>> _dv;
  std::vector<std::uint8_t> _userData;
  bool _audioOn = true;
  std::optional<std::pair<float, float>> _pointerAt;
  std::optional<Heralda> _pendingStatus;
  Heralda _lastStatus;
  bool _hasStatus = false;
  std::chrono::steady_clock::time_point _lastStatusSent;
  unsigned _repeatMs = 0;
  bool _running = false;
  std::condition_variable _wake;

  std::atomic<int> _frames{0};
  std::uint32_t _sequence = 0;  // the sending thread's
  std::thread _thread;
};

// A status record announcing a focus display with sizes this test rig sends.
Heralda status(int focusDisplay, const koString& group);

}  // namespace pellamtest
