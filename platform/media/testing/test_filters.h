// Small filters for the graph's tests: pins that connect by major type and
// subtype, a state log shared by all filters, sources whose streaming thread
// sends end of stream downstream, and renderers that report EC_COMPLETE and
// may block their upstream thread until they are stopped.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "class_registry.h"
#include "com_object.h"
#include "com_ptr.h"
#include "graph_interfaces.h"

namespace platform::media::testing {

class TestFilter;

class TestPin final : public com::ComObject<IPin> {
 public:
  // An output offers `types` in order; an input accepts exactly those.
  TestPin(TestFilter& owner, std::u16string name, PIN_DIRECTION direction, std::vector<com::PinMediaType> types);

  HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryId(LPWSTR* id) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

  com::ComPtr<IPin> peer();
  com::PinMediaType connectionType();

 private:
  bool accepts(const AM_MEDIA_TYPE* mt) const;

  TestFilter& _owner;
  const std::u16string _name;
  const PIN_DIRECTION _direction;
  const std::vector<com::PinMediaType> _types;
  std::mutex _lock;
  com::ComPtr<IPin> _peer;           // guarded by _lock
  com::PinMediaType _connected{};    // guarded by _lock
};

// Every state change of every test filter, in order: "<name>:Stop" etc.
std::vector<std::string> stateLog();
void clearStateLog();

class TestFilter final : public com::ComObject<IBaseFilter> {
 public:
  struct PinShape {
    std::u16string name;
    PIN_DIRECTION direction;
    std::vector<com::PinMediaType> types;
  };
  enum class Role {
    Plain,     // nothing happens on its own
    Source,    // on Run, a streaming thread sends end of stream on every connected output
    Renderer,  // end of stream on an input posts EC_COMPLETE (param2: the filter)
  };

  TestFilter(std::string label, Role role, std::vector<PinShape> pins, const CLSID& clsid = GUID_NULL);

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;
  HRESULT EnumPins(IEnumPins** pins) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

  IPin* pin(std::size_t i) const { return _pins[i].get(); }
  TestPin* testPin(std::size_t i) const { return _pins[i].get(); }
  const std::string& label() const { return _label; }
  IFilterGraph* graph();
  std::u16string graphName();
  REFERENCE_TIME runStart();
  bool hasClock();

  // Renderer: end of stream waits until the filter stops (a renderer
  // waiting for a sample's time); returns once stopped.
  void setBlockOnEndOfStream(bool block) { _blockOnEndOfStream = block; }
  // Pause does not complete (GetState answers VFW_S_STATE_INTERMEDIATE)
  // until completePause is called.
  void setPauseCompletes(bool completes) { _pauseCompletes = completes; }
  void completePause();
  // Makes Pause fail with `hr` (S_OK: succeed).
  void setPauseResult(HRESULT hr) { _pauseResult = hr; }
  // Posts an event through the graph's event sink, as filters do.
  HRESULT notify(LONG code, LONG_PTR param1, LONG_PTR param2);

  void onEndOfStream();

 protected:
  ~TestFilter() override;

 private:
  void joinStreaming();

  const std::string _label;
  const Role _role;
  const CLSID _clsid;
  std::vector<com::ComPtr<TestPin>> _pins;
  std::atomic<bool> _blockOnEndOfStream{false};
  std::atomic<bool> _pauseCompletes{true};
  std::atomic<HRESULT> _pauseResult{S_OK};

  std::mutex _lock;
  std::condition_variable _changed;
  FILTER_STATE _state = State_Stopped;   // guarded by _lock
  bool _pauseDone = true;                // guarded by _lock
  REFERENCE_TIME _start = 0;             // guarded by _lock
  IFilterGraph* _graph = nullptr;        // guarded by _lock; not counted
  std::u16string _graphName;             // guarded by _lock
  com::ComPtr<IReferenceClock> _clock;   // guarded by _lock
  std::thread _streaming;                // started and joined on the graph's thread
};

// A class factory that makes TestFilters, for registerLocalClass.
class TestFilterFactory final : public com::ComObject<IClassFactory> {
 public:
  explicit TestFilterFactory(std::function<TestFilter*()> make) : _make(std::move(make)) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  const std::function<TestFilter*()> _make;
};

// Makes a TestFilter with one reference held by the result.
com::ComPtr<TestFilter> makeFilter(std::string label, TestFilter::Role role, std::vector<TestFilter::PinShape> pins,
                                   const CLSID& clsid = GUID_NULL);

}  // namespace platform::media::testing
