#include "LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint64_t kUnitsPerSecond = 10000000;

// trunc((t - start) * 1e-7 * rate) * align as a byte offset into a block of
// `length` bytes, held within 0..length. Exact integer arithmetic: the
// double product would land one frame short where the time falls exactly on
// a frame (20.8125 ms at 48 kHz is frame 999, not 998).
uint32_t byteOffset(int64_t t, int64_t start, uint32_t rate, uint32_t align, uint32_t length) {
  if (t <= start || rate == 0 || align == 0) return 0;
  const uint64_t delta = static_cast<uint64_t>(t) - static_cast<uint64_t>(start);
  const uint64_t seconds = delta / kUnitsPerSecond;
  if (seconds >= length) return length;  // at least one frame per second: past the end
  // Below 2^32 * 2^32 - 2^33 + rate: no overflow.
  const uint64_t frame = seconds * rate + delta % kUnitsPerSecond * rate / kUnitsPerSecond;
  if (frame >= length) return length;
  return static_cast<uint32_t>(std::min<uint64_t>(frame * align, length));
}

// A sample's magnitude as a whole number: |value - 128| for 8 bits (0..128),
// |value| for 16 bits (0..32768). The magnitudes the level is taken from
// grow with these numbers, so the greatest of them gives the peak.
unsigned magnitude8(const BYTE* sample) { return static_cast<unsigned>(std::abs(int{sample[0]} - 128)); }

unsigned magnitude16(const BYTE* sample) {
  const auto value = static_cast<int16_t>(static_cast<uint16_t>(sample[0] | (sample[1] << 8)));
  return static_cast<unsigned>(std::abs(int{value}));
}

}  // namespace

LevelMeter::LevelMeter() { reset(); }

void LevelMeter::reset() {
  for (LevelBlock& block : _blocks) {
    block.length = 0;
    block.start = -1;
    block.stop = -1;
  }
  _position = 0;
}

void LevelMeter::setFormat(const BYTE* block, uint32_t size) {
  WAVEFORMATEX format{};
  if (block != nullptr) std::memcpy(&format, block, std::min<uint32_t>(size, sizeof format));
  setFormat(format);
}

void LevelMeter::setFormat(const WAVEFORMATEX& format) {
  if (std::memcmp(&format, &_format, sizeof format) == 0) return;
  _format = format;
  reset();
}

void LevelMeter::push(const BYTE* data, uint32_t length, int64_t start) {
  if (_format.nAvgBytesPerSec == 0 || (data == nullptr && length != 0)) return;
  // length / byte rate * 10^7, truncated: exact in 64 bits (length * 10^7 < 2^56).
  const auto duration = static_cast<int64_t>(length * kUnitsPerSecond / _format.nAvgBytesPerSec);
  LevelBlock& block = _blocks[_position];
  _position = (_position + 1) % kBlockCount;
  if (block.capacity < length) {
    block.data.reset();
    block.capacity = 0;
    block.data.reset(new (std::nothrow) BYTE[length]);
    if (!block.data) {
      block.length = 0;
      block.start = block.stop = -1;
      return;
    }
    block.capacity = length;
  }
  if (length != 0) std::memcpy(block.data.get(), data, length);
  block.length = length;
  block.start = start;
  block.stop = start + duration;
}

void LevelMeter::evaluate(short levels[2], int64_t from, int64_t to) const {
  levels[0] = levels[1] = kSilence;
  const unsigned bits = _format.wBitsPerSample;
  const unsigned channels = _format.nChannels;
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return;
  // A frame must hold one sample of every channel.
  if (_format.nBlockAlign < channels * (bits / 8)) return;
  unsigned peaks[2] = {0, 0};
  for (const LevelBlock& block : _blocks)
    if (block.used() && block.start < to && block.stop > from) scan(block, from, to, peaks);
  for (unsigned c = 0; c < channels; ++c) levels[c] = bits == 8 ? levelOf8(peaks[c]) : levelOf16(peaks[c]);
}

void LevelMeter::scan(const LevelBlock& block, int64_t from, int64_t to, unsigned peaks[2]) const {
  const uint32_t rate = _format.nSamplesPerSec;
  const uint32_t align = _format.nBlockAlign;
  const uint32_t first = byteOffset(from, block.start, rate, align, block.length);
  const uint32_t end = byteOffset(to, block.start, rate, align, block.length);
  const bool stereo = _format.nChannels == 2;
  const bool wide = _format.wBitsPerSample == 16;
  const uint32_t sampleSize = wide ? 2 : 1;
  // Whole frames only: a frame that runs past the copied bytes is not read.
  for (uint32_t p = first; p < end && block.length - p >= align; p += align) {
    const BYTE* frame = block.data.get() + p;
    const unsigned left = wide ? magnitude16(frame) : magnitude8(frame);
    if (left > peaks[0]) peaks[0] = left;
    if (!stereo) continue;
    const unsigned right = wide ? magnitude16(frame + sampleSize) : magnitude8(frame + sampleSize);
    if (right > peaks[1]) peaks[1] = right;
  }
}

short LevelMeter::levelOf8(unsigned magnitude) { return levelOf(static_cast<float>(magnitude) * 0.0078125f); }

short LevelMeter::levelOf16(unsigned magnitude) { return levelOf(static_cast<float>(magnitude) * (1.0f / 32767.0f)); }

// For every peak the two functions above can pass, 2000 * log10(peak * 65536)
// lies at least 1e-5 away from a whole number, a million times what rounding
// in the logarithm can move it: the level does not depend on the library or
// on how the compiler evaluates it.
short LevelMeter::levelOf(float peak) {
  if (!(peak > 1.0f / 65536.0f)) return kSilence;
  return static_cast<short>(-9632 + static_cast<int>(std::trunc(2000.0 * std::log10(static_cast<double>(peak) * 65536.0))));
}
