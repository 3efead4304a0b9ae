/*
 * Simulates a sender for the receiver's tests. The constructor opens four media senders at once,
 * plus a status sender. The test's thread only sets state under the mutex. After start(), one
 * thread in loop() wakes at each frame time, or sooner for an announced record or a stop. It sends
 * status records outside the lock. For each due frame, sendFrame() copies the scripted state under
 * the lock and then sends one sample per active stream, all with the same sequence number.
 */
#include "scripted_sender.h"

#include <chrono>
#include <cstring>
#include <future>

#include "HeraldaSender.h"
#include "MediaSampleMessage.h"
#include "PointerRecord.h"
#include "media_types.h"
#include "zeoutputbytestream.h"
#include "zemessagesender.h"
#include "wire_protocol.h"

namespace pellamtest {

namespace {

// At 16 bits mono this is 16000 bytes a second.
constexpr std::uint32_t kAudioRate = 8000;  // mono, 16 bits
// This is only declared as the DV type's fixed sample size; the bytes actually sent are the
// frame's own.
constexpr long kDVFrameSize = 144000;        // 625/50

// A time to live of 1 keeps each multicast packet within the local network hop.
std::unique_ptr<zeMessageSender> makeSender(const koString& group, unsigned short port) {
  auto sender = std::make_unique<zeMessageSender>(MediaSampleMessage::kStreamId);
  sender->setAddress(zeString(group.c_str()));
  sender->setPort(port);
  sender->setTimeToLive(1);
  sender->setPacketSize(8192);
  sender->setMaximumTransmissionRate(1'000'000'000);
  sender->open();
  return sender;
}

// Each sample is marked a sync point. Empty user data goes out as a null pointer with length 0.
// The whole serialized message goes out in one send call.
void sendSample(zeMessageSender& sender, std::uint32_t sequence, const AM_MEDIA_TYPE& type, const void* format,
                std::uint32_t formatLength, const std::uint8_t* data, std::uint32_t length,
                const std::vector<std::uint8_t>& userData = {}) {
  MediaSampleMessage::Fields f;
  f.sequence = sequence;
  f.userData = userData.empty() ? nullptr : userData.data();
  f.userDataLength = static_cast<std::uint32_t>(userData.size());
  f.mediaType = type;
  f.format = static_cast<const std::uint8_t*>(format);
  f.formatLength = formatLength;
  f.syncPoint = true;
  f.data = data;
  f.dataLength = length;
  zeOutputByteStream out;
  MediaSampleMessage::write(out, f);
  const char* bytes = nullptr;
  std::uint32_t size = 0;
  out.getBuffer(&bytes, &size);
  sender.send(bytes, size);
}

// A picture as RGB24 video: bottom-up rows, each padded to 4 bytes.
void sendPicture(zeMessageSender& sender, std::uint32_t sequence, const Picture& p,
                 const std::vector<std::uint8_t>& userData) {
  // Rounds each row up to a multiple of 4 bytes: width 97 gives 291 bytes, and (291 + 3) & ~3 =
  // 292.
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> dib(stride * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    // Picture row y goes to buffer row height-1-y, so the top row is stored last.
    std::uint8_t* row = &dib[stride * static_cast<std::size_t>(p.height - 1 - y)];
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c = p.at(x, y);
      // RGB24 stores each pixel as blue, green, red, so the colour bytes are written reversed.
      row[3 * x] = c[2];
      row[3 * x + 1] = c[1];
      row[3 * x + 2] = c[0];
    }
  }
  VIDEOINFOHEADER vih{};
  vih.rcSource = {0, 0, p.width, p.height};
  vih.rcTarget = vih.rcSource;
  // The frame time is in 100 ns units (0.1 s), whatever rate the loop actually sends at.
  vih.AvgTimePerFrame = 1'000'000;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = p.width;
  vih.bmiHeader.biHeight = p.height;
  // A positive height declares the bottom-up layout the row loop produced.
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 24;
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(dib.size());
  AM_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Video;
  type.subtype = MEDIASUBTYPE_RGB24;
  type.bFixedSizeSamples = TRUE;
  type.lSampleSize = static_cast<ULONG>(dib.size());
  type.formattype = FORMAT_VideoInfo;
  sendSample(sender, sequence, type, &vih, sizeof vih, dib.data(), static_cast<std::uint32_t>(dib.size()), userData);
}

void sendDV(zeMessageSender& sender, std::uint32_t sequence, const std::vector<std::uint8_t>& frame,
            const std::vector<std::uint8_t>& userData) {
  DVINFO info{};
  info.dwDVVAuxSrc = 1u << 21;  // 50 Hz system
  AM_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Interleaved;
  type.subtype = MEDIASUBTYPE_dvsd;
  type.bFixedSizeSamples = TRUE;
  type.lSampleSize = kDVFrameSize;
  type.formattype = FORMAT_DvInfo;
  sendSample(sender, sequence, type, &info, sizeof info, frame.data(), static_cast<std::uint32_t>(frame.size()),
             userData);
}

void sendSilence(zeMessageSender& sender, std::uint32_t sequence, int framesPerSecond) {
  WAVEFORMATEX wave{};
  wave.wFormatTag = 1;  // PCM
  wave.nChannels = 1;
  wave.nSamplesPerSec = kAudioRate;
  wave.wBitsPerSample = 16;
  wave.nBlockAlign = 2;
  wave.nAvgBytesPerSec = kAudioRate * 2;
  // One frame's worth of zeros: at 25 frames a second, 8000 * 2 / 25 = 640 bytes, which is 320
  // samples or 40 ms.
  const std::vector<std::uint8_t> silence(kAudioRate * 2 / static_cast<unsigned>(framesPerSecond), 0);
  AM_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Audio;
  type.subtype = MEDIASUBTYPE_PCM;
  type.bFixedSizeSamples = TRUE;
  type.lSampleSize = 2;
  type.formattype = FORMAT_WaveFormatEx;
  sendSample(sender, sequence, type, &wave, sizeof wave, silence.data(), static_cast<std::uint32_t>(silence.size()));
}

void sendPointer(zeMessageSender& sender, std::uint32_t sequence, float x, float y) {
  PointerRecord record;
  // The record carries a 1280 x 1024 screen with the position as fractions of it.
  record.setScreenSize(1280, 1024);
  record.setNormalizedPosition(x, y);
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  // The record's bytes are sent before the record goes out of scope at return.
  record.writeFull(&data, &length);
  AM_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Stream;
  type.subtype = MEDIASUBTYPE_PointerRecord;
  type.formattype = FORMAT_None;
  sendSample(sender, sequence, type, nullptr, 0, data, length);
}

}  // namespace

Picture Picture::solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The colour bytes are stored row by row, top row first, 3 bytes a pixel.
  Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
    p.rgb[i] = r;
    p.rgb[i + 1] = g;
    p.rgb[i + 2] = b;
  }
  return p;
}

Picture Picture::coordinates(int width, int height) {
  Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // For example, pixel (300, 10) becomes red 44, green 10 and blue 8 + 64 * 1 = 72.
      c[0] = static_cast<std::uint8_t>(x & 255);
      c[1] = static_cast<std::uint8_t>(y & 255);
      c[2] = static_cast<std::uint8_t>(8 + 64 * (x >> 8) + 16 * (y >> 8));
    }
  return p;
}

// This reverses coordinates(). Blue 72 gives b = 64, so x = 44 + 256 * 1 = 300 and y = 10 + 256 *
// 0 = 10. A blue below 8, or one not 8 more than a multiple of 16, gives false and leaves x and y
// unchanged.
bool Picture::placeOf(const std::uint8_t* rgb, int& x, int& y) {
  const int b = rgb[2] - 8;
  if (b < 0 || b % 16 != 0) return false;
  x = rgb[0] + 256 * (b / 64);
  y = rgb[1] + 256 * (b % 64 / 16);
  return true;
}

// Each message sender measures the system's sleep for a tenth of a second
// when it is made: the five are made at once.
ScriptedSender::ScriptedSender(const koString& group, int framesPerSecond)
    : _group(group), _framesPerSecond(framesPerSecond) {
  // The status sender is opened on this thread meanwhile. Each get() then waits for its sender and
  // rethrows anything makeSender threw.
  auto main = std::async(std::launch::async, makeSender, group, engines::MainVideoPort);
  auto sub = std::async(std::launch::async, makeSender, group, engines::SubVideoPort);
  auto audio = std::async(std::launch::async, makeSender, group, engines::AudioPort);
  auto pointer = std::async(std::launch::async, makeSender, group, engines::PointerFocusPort);
  _status = new HeraldaSender;
  _status->setAddress(group);
  _status->open();
  _main = main.get();
  _sub = sub.get();
  _audio = audio.get();
  _pointer = pointer.get();
}

// The sending thread is joined first, so it never sends on a closed status sender.
ScriptedSender::~ScriptedSender() {
  stop();
  _status->close();
}

// The setters lock because sendFrame reads these fields on the sending thread.
void ScriptedSender::setMain(Picture picture) {
  std::lock_guard<std::mutex> lock(_mutex);
  _mainPicture = std::move(picture);
}

void ScriptedSender::setSub(Picture picture) {
  std::lock_guard<std::mutex> lock(_mutex);
  _subPicture = std::move(picture);
}

void ScriptedSender::setDV(std::vector<std::vector<std::uint8_t>> frames) {
  std::lock_guard<std::mutex> lock(_mutex);
  _dv = std::move(frames);
}

void ScriptedSender::setCaption(const std::string& caption) {
  std::vector<std::uint8_t> block(64, 0);
  // At most 62 bytes are copied, so the last two bytes stay zero and the caption always ends
  // within the 64. Longer captions are cut.
  std::memcpy(block.data(), caption.data(), std::min<std::size_t>(caption.size(), 62));
  setUserData(std::move(block));
}

void ScriptedSender::setUserData(std::vector<std::uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(_mutex);
  _userData = std::move(bytes);
}

void ScriptedSender::setAudio(bool on) {
  std::lock_guard<std::mutex> lock(_mutex);
  _audioOn = on;
}

void ScriptedSender::setPointer(std::optional<std::pair<float, float>> position) {
  std::lock_guard<std::mutex> lock(_mutex);
  _pointerAt = position;
}

// Only the latest record waits: two announces before the loop wakes send only the second.
void ScriptedSender::announce(const Heralda& record) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _pendingStatus = record;
  }
  _wake.notify_one();
}

void ScriptedSender::repeatEvery(unsigned ms) {
  std::lock_guard<std::mutex> lock(_mutex);
  _repeatMs = ms;
}

// A second start while running does nothing. After stop() the thread has been joined, so start()
// can run it again.
void ScriptedSender::start() {
  std::lock_guard<std::mutex> lock(_mutex);
  if (_running) return;
  _running = true;
  _thread = std::thread([this] { loop(); });
}

// Clearing _running under the lock lets the wait's predicate see it. Stopping a sender that never
// started joins nothing.
void ScriptedSender::stop() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _running = false;
  }
  _wake.notify_one();
  if (_thread.joinable()) _thread.join();
}

void ScriptedSender::loop() {
  using Clock = std::chrono::steady_clock;
  // Integer milliseconds: 25 frames a second gives 40 ms, 30 gives 33 ms. framesPerSecond must be
  // positive.
  const auto period = std::chrono::milliseconds(1000 / _framesPerSecond);
  auto nextFrame = Clock::now();
  auto lastStatus = Clock::now();
  for (;;) {
    std::optional<Heralda> status;
    bool frameDue = false;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      // This returns at the frame time, on a pending record or on stop. The predicate also covers
      // spurious wakeups.
      _wake.wait_until(lock, nextFrame, [this] { return !_running || _pendingStatus.has_value(); });
      if (!_running) return;
      const auto now = Clock::now();
      if (_pendingStatus) {
        status = *_pendingStatus;
        _pendingStatus.reset();
        _lastStatus = *status;
        _hasStatus = true;
        lastStatus = now;
      } else if (_hasStatus && _repeatMs != 0 && now - lastStatus >= std::chrono::milliseconds(_repeatMs)) {
        status = _lastStatus;
        lastStatus = now;
      }
      // A wake for an announce before the frame time sends no frame.
      frameDue = now >= nextFrame;
    }
    if (status) {
      // Sending outside the lock keeps the setters from waiting on the network.
      _status->send(*status);
      std::lock_guard<std::mutex> lock(_mutex);
      _lastStatusSent = Clock::now();
    }
    if (frameDue) {
      sendFrame();
      // Stepping from the old deadline, not from now, keeps a fixed schedule. A late loop sends
      // frames back to back until it catches up.
      nextFrame += period;
    }
  }
}

void ScriptedSender::sendFrame() {
  Picture main, sub;
  std::vector<std::uint8_t> dvFrame, userData;
  bool audio = false;
  std::optional<std::pair<float, float>> pointer;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // DV frames cycle by tick count: with 3 frames it sends 0, 1, 2, 0 and so on. The main picture
    // is ignored while any DV frames are set.
    if (!_dv.empty()) dvFrame = _dv[static_cast<std::size_t>(_frames) % _dv.size()];
    else main = _mainPicture;
    sub = _subPicture;
    userData = _userData;
    audio = _audioOn;
    pointer = _pointerAt;
  }
  // Every stream of one tick carries the same sequence number.
  const std::uint32_t sequence = _sequence++;
  if (!dvFrame.empty())
    sendDV(*_main, sequence, dvFrame, userData);
  else if (!main.empty())
    sendPicture(*_main, sequence, main, userData);
  if (!sub.empty()) sendPicture(*_sub, sequence, sub, {});
  // No silence goes out while DV, which interleaves its own sound, is sent.
  if (audio && dvFrame.empty()) sendSilence(*_audio, sequence, _framesPerSecond);
  if (pointer) sendPointer(*_pointer, sequence, pointer->first, pointer->second);
  // This counts every tick, whether or not a main sample went out.
  ++_frames;
}

// The record names the given group as its multicast address, with the other fields fixed.
Heralda status(int focusDisplay, const koString& group) {
  Heralda r;
  r.focusDisplay = focusDisplay;
  r.partialZoomOutputVideoResolution = 1;  // 176 x 144
  r.bulgelensOutputVideoResolution = 4;
  r.bulgelensMaskType = 0;
  r.bulgelensMaskWidth = 64;
  r.bulgelensMaskHeight = 48;
  r.imageCompoundMainVideoResolution = 4;
  r.imageCompoundMaskType = 0;
  r.imageCompoundBlendingType = 0;
  r.multicastAddress = group;
  return r;
}

}  // namespace pellamtest
