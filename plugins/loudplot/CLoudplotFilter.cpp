/*
 * A filter whose input and output pins come in pairs that grow and shrink with connections.
 * inputConnected adds a pair when needed, and inputReleased removes one whose input is no longer
 * held. getVolume measures one pair's meter over the evaluation time. A removed pair leaves _pairs
 * at once, but its pins wait in _retired until the destructor deletes them. _filterLock guards the
 * pair list and the settings, each pair's receiveLock and meterLock guard that pair, and
 * _clockLock guards the clock.
 */
#include "CLoudplotFilter.h"

#include <string>
#include <thread>

#include "CLoudplotInputPin.h"
#include "CLoudplotOutputPin.h"
#include "runtime.h"
#include "stream_io.h"

namespace {

constexpr int64_t kUnitsPerMs = 10000;

// Builds names such as Input1 or Output3 from a prefix and the pair's number.
std::u16string pinName(const char* prefix, uint32_t k) {
  const std::string text = prefix + std::to_string(k);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

CLoudplotFilter::CLoudplotFilter(HRESULT* phr) : CBaseFilter("Loudplot", nullptr, &_filterLock, CLSID_Loudplot) {
  CAutoLock lock(&_filterLock);
  makePair();
  if (_pairs.empty() && phr != nullptr) *phr = E_OUTOFMEMORY;
}

CLoudplotFilter::~CLoudplotFilter() {
  // Nobody holds a pin any more: every pin's references are this filter's.
  for (const std::shared_ptr<LoudplotPair>& pair : _pairs) {
    _retired.push_back(pair->input);
    _retired.push_back(pair->output);
  }
  _pairs.clear();
  for (CBasePin* pin : _retired) delete pin;
}

HRESULT CLoudplotFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzLoudplot) return GetInterface(static_cast<IvzLoudplot*>(this), ppv);
  if (riid == IID_IvzLoudplotDisplay) return GetInterface(static_cast<IvzLoudplotDisplay*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

void CLoudplotFilter::makePair() {
  // The counter advances even when the pair fails, so each call uses a new number.
  const uint32_t k = ++_pairCounter;
  auto pair = std::make_shared<LoudplotPair>();
  HRESULT hr = S_OK;
  auto* input = new (std::nothrow) CLoudplotInputPin(this, pair, pinName("Input", k), &hr);
  if (input == nullptr || FAILED(hr)) {
    delete input;
    return;
  }
  auto* output = new (std::nothrow) CLoudplotOutputPin(this, pair, pinName("Output", k), &hr);
  if (output == nullptr || FAILED(hr)) {
    delete output;
    delete input;
    return;
  }
  pair->input = input;
  pair->output = output;
  _pairs.push_back(std::move(pair));
  renumber();
}

void CLoudplotFilter::removePair(size_t index) {
  // The copy keeps the pair alive after it leaves _pairs, and index -1 marks it removed for anyone
  // still holding it.
  const std::shared_ptr<LoudplotPair> pair = _pairs[index];
  _pairs.erase(_pairs.begin() + static_cast<std::ptrdiff_t>(index));
  pair->index = -1;
  renumber();
  pair->output->breakConnection();
  {
    // receiveLock is taken before meterLock; with both held, the pair is marked removed and its
    // meter dropped, so code holding either lock sees one state.
    std::lock_guard receive(pair->receiveLock);
    std::lock_guard meter(pair->meterLock);
    pair->removed = true;
    pair->meter.reset();
  }
  // The pins are not deleted here, since references may remain; the destructor deletes them.
  _retired.push_back(pair->input);
  _retired.push_back(pair->output);
}

void CLoudplotFilter::renumber() {
  for (size_t i = 0; i < _pairs.size(); ++i) _pairs[i]->index = static_cast<int>(i);
}

int CLoudplotFilter::unconnectedInputs() {
  int n = 0;
  for (const auto& pair : _pairs)
    if (!pair->input->IsConnected()) ++n;
  return n;
}

void CLoudplotFilter::inputConnected() {
  CAutoLock lock(&_filterLock);
  // A new pair is added whenever the count of unconnected inputs is not exactly one, up to
  // kMaxInputs pairs.
  if (unconnectedInputs() != 1 && _pairs.size() < kMaxInputs) makePair();
}

void CLoudplotFilter::inputReleased(CLoudplotInputPin* pin) {
  CAutoLock lock(&_filterLock);
  const ULONG count = pin->ownCount();
  if (count > 1 || pin->IsConnected()) return;
  // With only one reference left, the pin stays if it is one of fewer than two free inputs, so a
  // free input remains.
  if (count == 1 && unconnectedInputs() < 2) return;
  for (size_t i = 0; i < _pairs.size(); ++i)
    if (_pairs[i]->input == pin) return removePair(i);
}

int64_t CLoudplotFilter::now() {
  std::lock_guard lock(_clockLock);
  _clock.update();
  return _clock.get();
}

int CLoudplotFilter::GetPinCount() {
  CAutoLock lock(&_filterLock);
  return static_cast<int>(2 * _pairs.size());
}

CBasePin* CLoudplotFilter::GetPin(int n) {
  CAutoLock lock(&_filterLock);
  const int inputs = static_cast<int>(_pairs.size());
  if (n < 0 || n >= 2 * inputs) return nullptr;
  // Inputs come first, then outputs: with 3 pairs, pins 0..2 are the inputs and 3..5 the outputs
  // of pairs 0..2.
  return n < inputs ? static_cast<CBasePin*>(_pairs[n]->input) : _pairs[n - inputs]->output;
}

HRESULT CLoudplotFilter::Stop() {
  CAutoLock lock(&_filterLock);
  if (m_State == State_Stopped) return S_OK;
  for (const auto& pair : _pairs) {
    if (pair->input->IsConnected()) pair->input->Inactive();
    std::lock_guard receive(pair->receiveLock);
    // Each output is deactivated while holding its pair's receiveLock, so it waits for whichever
    // thread holds that lock.
    if (pair->output->IsConnected()) pair->output->Inactive();
  }
  m_State = State_Stopped;
  return S_OK;
}

HRESULT CLoudplotFilter::Pause() {
  CAutoLock lock(&_filterLock);
  return CBaseFilter::Pause();
}

HRESULT CLoudplotFilter::getNumInputs(int32_t* count) {
  CAutoLock lock(&_filterLock);
  *count = static_cast<int32_t>(_pairs.size());
  return S_OK;
}

HRESULT CLoudplotFilter::getVolume(int32_t index, int16_t levels[2]) {
  std::shared_ptr<LoudplotPair> pair;
  int64_t window = 0;
  {
    CAutoLock lock(&_filterLock);
    // A negative index becomes a large unsigned value, so any index outside the list returns S_OK
    // and leaves levels as they were.
    if (static_cast<uint32_t>(index) >= _pairs.size()) return S_OK;
    pair = _pairs[static_cast<size_t>(index)];
    window = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(_evaluationTime)) * kUnitsPerMs);
  }
  {
    // Only meterLock is held here, not the filter lock, so a pair removed meanwhile shows up as a
    // null meter; the clock's lock is taken inside it.
    std::lock_guard meter(pair->meterLock);
    if (pair->meter) {
      const int64_t t = now();
      pair->meter->evaluate(levels, t - window, t);
    }
  }
  std::this_thread::yield();
  return S_OK;
}

HRESULT CLoudplotFilter::getEvaluationTime(int32_t* ms) {
  CAutoLock lock(&_filterLock);
  *ms = _evaluationTime;
  return S_OK;
}

HRESULT CLoudplotFilter::setEvaluationTime(int32_t ms) {
  CAutoLock lock(&_filterLock);
  _evaluationTime = ms;
  SetDirty(true);
  return S_OK;
}

HRESULT CLoudplotFilter::getDisplayTime(int32_t* index) {
  CAutoLock lock(&_filterLock);
  *index = _displayTime;
  return S_OK;
}

HRESULT CLoudplotFilter::setDisplayTime(int32_t index) {
  CAutoLock lock(&_filterLock);
  _displayTime = index;
  SetDirty(true);
  return S_OK;
}

HRESULT CLoudplotFilter::GetClassID(CLSID* clsid) { return CBaseFilter::GetClassID(clsid); }

HRESULT CLoudplotFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_LoudplotProp}); }

HRESULT CLoudplotFilter::WriteToStream(IStream* stream) {
  CAutoLock lock(&_filterLock);
  HRESULT hr = platform::com::writeLE(stream, static_cast<uint32_t>(_evaluationTime));
  // Writes two u32 values, the evaluation time and then the display time; the second is written
  // only if the first succeeded.
  if (SUCCEEDED(hr)) hr = platform::com::writeLE(stream, static_cast<uint32_t>(_displayTime));
  return hr;
}

HRESULT CLoudplotFilter::ReadFromStream(IStream* stream) {
  uint32_t evaluationTime = 0, displayTime = 0;
  HRESULT hr = platform::com::readLE(stream, &evaluationTime);
  if (SUCCEEDED(hr)) hr = platform::com::readLE(stream, &displayTime);
  // Both values are read before either is stored, so a stream cut short changes neither.
  if (FAILED(hr)) return hr;
  CAutoLock lock(&_filterLock);
  _evaluationTime = static_cast<int32_t>(evaluationTime);
  _displayTime = static_cast<int32_t>(displayTime);
  return S_OK;
}
