// The graph's IMediaSeeking and IMediaPosition: passed to the renderers of
// the graph that answer IMediaSeeking (their position pass-through objects
// reach upstream). Reads come from the first such renderer, changes go to
// all of them; E_NOTIMPL while there is none.
#pragma once

#include <vector>

#include "com_ptr.h"
#include "graph_interfaces.h"
#include "tear_off.h"

namespace platform::media {

class FilterGraph;

class GraphSeeking final : public TearOff<IMediaSeeking, IMediaPosition> {
 public:
  GraphSeeking(IUnknown* owner, FilterGraph& graph) : TearOff(owner), _graph(graph) {}

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

  // IMediaPosition
  HRESULT get_Duration(REFTIME* length) override;
  HRESULT put_CurrentPosition(REFTIME time) override;
  HRESULT get_CurrentPosition(REFTIME* time) override;
  HRESULT get_StopTime(REFTIME* time) override;
  HRESULT put_StopTime(REFTIME time) override;
  HRESULT put_Rate(double rate) override;
  HRESULT get_Rate(double* rate) override;

 private:
  std::vector<com::ComPtr<IMediaSeeking>> seekers();
  HRESULT getSeconds(HRESULT (GraphSeeking::*get)(LONGLONG*), REFTIME* seconds);

  FilterGraph& _graph;
};

}  // namespace platform::media
