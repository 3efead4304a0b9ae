/*
 * Test doubles for graph tests: filters with scripted pins that connect when major type and
 * subtype match, record each state call in a log shared by all filters, and let a test fail Pause,
 * keep a pause incomplete, or make a renderer block on end of stream. A source's Run starts a
 * thread that sends EndOfStream to each connected peer pin, and a renderer that receives it posts
 * EC_COMPLETE through its graph's IMediaEventSink. Stop wakes every waiter and joins that thread.
 * TestFilterFactory builds filters through its maker function.
 */
#include "test_filters.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "pin_utils.h"
#include "runtime.h"
#include "snapshot_enum.h"

namespace platform::media::testing {
namespace {

// One log for all filters, so tests can check the order of state calls across a graph.
std::mutex logLock;
std::vector<std::string> log;  // guarded by logLock

void record(const std::string& entry) {
  std::lock_guard guard(logLock);
  log.push_back(entry);
}

// GUID_NULL in the requested type acts as a wildcard for that field.
bool matches(const com::PinMediaType& t, const AM_MEDIA_TYPE& mt) {
  return (mt.majortype == GUID_NULL || mt.majortype == t.majorType) &&
         (mt.subtype == GUID_NULL || mt.subtype == t.subType);
}

// Hands out fresh types carrying only major type and subtype; the caller frees each one, as
// offeredTypes does with freeMediaType.
class TypeEnum final : public com::ComObject<IEnumMediaTypes> {
 public:
  explicit TypeEnum(std::vector<com::PinMediaType> types, std::size_t position = 0)
      : _types(std::move(types)), _position(position) {}
  HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
    ULONG n = 0;
    for (; n < count && _position < _types.size(); ++n, ++_position) {
      auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
      // Zeroing leaves pbFormat and pUnk null, so freeing such a type frees only the structure.
      std::memset(mt, 0, sizeof *mt);
      mt->majortype = _types[_position].majorType;
      mt->subtype = _types[_position].subType;
      types[n] = mt;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Skip clamps at the end and reports S_OK even when fewer types remained.
    _position = std::min(_types.size(), _position + count);
    return S_OK;
  }
  HRESULT Reset() override {
    _position = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumMediaTypes** copy) override {
    // The clone starts at this enumerator's position.
    return com::newObject<TypeEnum>(IID_IEnumMediaTypes, reinterpret_cast<void**>(copy), _types, _position);
  }

 private:
  const std::vector<com::PinMediaType> _types;
  std::size_t _position;
};

}  // namespace

std::vector<std::string> stateLog() {
  std::lock_guard guard(logLock);
  return log;
}

void clearStateLog() {
  std::lock_guard guard(logLock);
  log.clear();
}

// ---- TestPin

TestPin::TestPin(TestFilter& owner, std::u16string name, PIN_DIRECTION direction, std::vector<com::PinMediaType> types)
    : _owner(owner), _name(std::move(name)), _direction(direction), _types(std::move(types)) {}

bool TestPin::accepts(const AM_MEDIA_TYPE* mt) const {
  // Unlike matches, acceptance needs an exact match of both fields, with no wildcard.
  return mt != nullptr && std::any_of(_types.begin(), _types.end(), [&](const com::PinMediaType& t) {
           return t.majorType == mt->majortype && t.subType == mt->subtype;
         });
}

// Offers its types in order, filtered by `mt`, and the first one the receiver accepts wins: with
// RGB24 then RGB32 and a request of Video with a null subtype, RGB24 is tried first.
HRESULT TestPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  if (_direction != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
  // An output that already has a peer refuses a second connection.
  if (peer()) return VFW_E_ALREADY_CONNECTED;
  for (const com::PinMediaType& t : _types) {
    if (mt != nullptr && !matches(t, *mt)) continue;
    AM_MEDIA_TYPE offer{};
    offer.majortype = t.majorType;
    offer.subtype = t.subType;
    // Called without _lock held, so the receiving pin may call back into this pin.
    if (receivePin->ReceiveConnection(this, &offer) == S_OK) {
      std::lock_guard guard(_lock);
      _peer = com::ComPtr<IPin>(receivePin);
      _connected = t;
      return S_OK;
    }
  }
  return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT TestPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
  if (_direction != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  std::lock_guard guard(_lock);
  // Checking and storing under the same lock keeps two connectors from both winning.
  if (_peer) return VFW_E_ALREADY_CONNECTED;
  if (!accepts(mt)) return VFW_E_TYPE_NOT_ACCEPTED;
  _peer = com::ComPtr<IPin>(connector);
  _connected = {mt->majortype, mt->subtype};
  return S_OK;
}

HRESULT TestPin::Disconnect() {
  // Declared before the guard, so the peer's reference is dropped only after _lock is released.
  com::ComPtr<IPin> released;
  std::lock_guard guard(_lock);
  if (!_peer) return S_FALSE;
  released = std::move(_peer);
  return S_OK;
}

com::ComPtr<IPin> TestPin::peer() {
  std::lock_guard guard(_lock);
  return _peer;
}

com::PinMediaType TestPin::connectionType() {
  std::lock_guard guard(_lock);
  return _connected;
}

HRESULT TestPin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  *pin = peer().detach();
  return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT TestPin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return E_POINTER;
  std::memset(mt, 0, sizeof *mt);
  // The structure is zeroed even when the pin is unconnected.
  if (!peer()) return VFW_E_NOT_CONNECTED;
  const auto t = connectionType();
  mt->majortype = t.majorType;
  mt->subtype = t.subType;
  return S_OK;
}

HRESULT TestPin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  std::memset(info, 0, sizeof *info);
  info->pFilter = &_owner;
  // The filter pointer in PIN_INFO carries a reference that the caller releases.
  _owner.AddRef();
  info->dir = _direction;
  // Names are cut to MAX_PIN_NAME - 1 characters; the zeroed structure supplies the terminator.
  std::copy_n(_name.c_str(), std::min<std::size_t>(_name.size(), MAX_PIN_NAME - 1), info->achName);
  return S_OK;
}

HRESULT TestPin::QueryDirection(PIN_DIRECTION* dir) {
  if (dir == nullptr) return E_POINTER;
  *dir = _direction;
  return S_OK;
}

HRESULT TestPin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  *id = static_cast<LPWSTR>(CoTaskMemAlloc((_name.size() + 1) * sizeof(WCHAR)));
  std::copy_n(_name.c_str(), _name.size() + 1, *id);
  return S_OK;
}

HRESULT TestPin::QueryAccept(const AM_MEDIA_TYPE* mt) { return accepts(mt) ? S_OK : S_FALSE; }

HRESULT TestPin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (types == nullptr) return E_POINTER;
  return com::newObject<TypeEnum>(IID_IEnumMediaTypes, reinterpret_cast<void**>(types), _types);
}

HRESULT TestPin::EndOfStream() {
  // Only input pins take end of stream; a source's thread calls it on its peers.
  if (_direction != PINDIR_INPUT) return E_UNEXPECTED;
  _owner.onEndOfStream();
  return S_OK;
}

// ---- TestFilter

TestFilter::TestFilter(std::string label, Role role, std::vector<PinShape> pins, const CLSID& clsid)
    : _label(std::move(label)), _role(role), _clsid(clsid) {
  for (PinShape& shape : pins)
    _pins.emplace_back(new TestPin(*this, std::move(shape.name), shape.direction, std::move(shape.types)));
}

// The streaming thread captures this, so it is joined before the filter goes away.
TestFilter::~TestFilter() { joinStreaming(); }

HRESULT TestFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = _clsid;
  return S_OK;
}

void TestFilter::joinStreaming() {
  if (_streaming.joinable()) _streaming.join();
}

HRESULT TestFilter::Stop() {
  record(_label + ":Stop");
  {
    std::lock_guard guard(_lock);
    _state = State_Stopped;
    // Marking the pause done releases any GetState waiter, and notify_all also wakes a renderer
    // blocked in onEndOfStream.
    _pauseDone = true;
  }
  _changed.notify_all();
  // Joined after notifying and outside the lock, since the streaming thread may be inside a peer's
  // EndOfStream waiting for that filter's Stop.
  joinStreaming();
  return S_OK;
}

HRESULT TestFilter::Pause() {
  record(_label + ":Pause");
  // A scripted failure returns before the state changes, but the call is still logged.
  if (FAILED(_pauseResult.load())) return _pauseResult;
  std::lock_guard guard(_lock);
  // Only a pause from Stopped starts a new pause; with _pauseCompletes false, GetState reports
  // intermediate until completePause or Stop.
  if (_state == State_Stopped) _pauseDone = _pauseCompletes;
  _state = State_Paused;
  return S_OK;
}

HRESULT TestFilter::Run(REFERENCE_TIME start) {
  record(_label + ":Run");
  {
    std::lock_guard guard(_lock);
    _state = State_Running;
    _start = start;
  }
  // Only sources stream, and a second Run before Stop starts no second thread, because the first
  // stays joinable until Stop joins it.
  if (_role == Role::Source && !_streaming.joinable()) {
    _streaming = std::thread([this] {
      for (const auto& p : _pins)
        if (auto peer = p->peer()) peer->EndOfStream();
    });
  }
  return S_OK;
}

HRESULT TestFilter::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  std::unique_lock guard(_lock);
  const auto done = [this] { return _pauseDone; };
  // 0xFFFFFFFF waits without limit; any other value waits at most that many milliseconds.
  if (msTimeout == 0xFFFFFFFF)
    _changed.wait(guard, done);
  else
    _changed.wait_for(guard, std::chrono::milliseconds(msTimeout), done);
  *state = _state;
  // The state is reported even when the pause is still incomplete.
  return _pauseDone ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

void TestFilter::completePause() {
  {
    std::lock_guard guard(_lock);
    _pauseDone = true;
  }
  _changed.notify_all();
}

HRESULT TestFilter::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard guard(_lock);
  _clock = com::ComPtr<IReferenceClock>(clock);
  return S_OK;
}

HRESULT TestFilter::GetSyncSource(IReferenceClock** clock) {
  if (clock == nullptr) return E_POINTER;
  std::lock_guard guard(_lock);
  *clock = com::ComPtr<IReferenceClock>(_clock).detach();
  return S_OK;
}

bool TestFilter::hasClock() {
  std::lock_guard guard(_lock);
  return bool(_clock);
}

HRESULT TestFilter::EnumPins(IEnumPins** pins) {
  if (pins == nullptr) return E_POINTER;
  SnapshotEnum<IEnumPins, IPin>::Items items;
  // A snapshot without a source, so Reset does not pick up pins added later.
  for (const auto& p : _pins) items.emplace_back(p.get());
  return com::newObject<SnapshotEnum<IEnumPins, IPin>>(IID_IEnumPins, reinterpret_cast<void**>(pins), items);
}

HRESULT TestFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (id == nullptr || pin == nullptr) return E_POINTER;
  *pin = nullptr;
  for (const auto& p : _pins) {
    LPWSTR pinId = nullptr;
    p->QueryId(&pinId);
    const bool same = std::u16string_view(pinId) == id;
    CoTaskMemFree(pinId);
    if (same) {
      *pin = p.get();
      p->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT TestFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (info == nullptr) return E_POINTER;
  std::memset(info, 0, sizeof *info);
  std::lock_guard guard(_lock);
  std::copy_n(_graphName.c_str(), std::min<std::size_t>(_graphName.size(), MAX_FILTER_NAME - 1), info->achName);
  info->pGraph = _graph;
  // The graph pointer handed out carries a reference for the caller.
  if (_graph) _graph->AddRef();
  return S_OK;
}

HRESULT TestFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  std::lock_guard guard(_lock);
  _graph = graph;
  _graphName = name ? name : u"";
  return S_OK;
}

IFilterGraph* TestFilter::graph() {
  std::lock_guard guard(_lock);
  return _graph;
}

std::u16string TestFilter::graphName() {
  std::lock_guard guard(_lock);
  return _graphName;
}

REFERENCE_TIME TestFilter::runStart() {
  std::lock_guard guard(_lock);
  return _start;
}

HRESULT TestFilter::notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  com::ComPtr<IMediaEventSink> sink;
  {
    std::lock_guard guard(_lock);
    if (_graph == nullptr) return E_UNEXPECTED;
    // Only the lookup happens under the lock; Notify runs outside it, so the sink may call back
    // into this filter.
    _graph->QueryInterface(IID_IMediaEventSink, sink.putVoid());
  }
  return sink ? sink->Notify(code, param1, param2) : E_NOINTERFACE;
}

void TestFilter::onEndOfStream() {
  if (_role != Role::Renderer) return;
  // Simulates a renderer stuck in end of stream: it waits until Stop and then returns without
  // posting EC_COMPLETE.
  if (_blockOnEndOfStream) {
    std::unique_lock guard(_lock);
    _changed.wait(guard, [this] { return _state == State_Stopped; });
    return;
  }
  // param2 carries the filter as its IBaseFilter pointer.
  notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
}

HRESULT TestFilterFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  TestFilter* filter = _make();
  // The temporary reference keeps the new filter alive across QueryInterface; afterwards only the
  // reference QueryInterface handed out remains.
  filter->AddRef();
  const HRESULT hr = filter->QueryInterface(riid, ppv);
  filter->Release();
  return hr;
}

com::ComPtr<TestFilter> makeFilter(std::string label, TestFilter::Role role, std::vector<TestFilter::PinShape> pins,
                                   const CLSID& clsid) {
  return com::ComPtr<TestFilter>(new TestFilter(std::move(label), role, std::move(pins), clsid));
}

}  // namespace platform::media::testing
