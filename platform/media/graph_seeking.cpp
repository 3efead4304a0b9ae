/*
 * Implements the graph's seeking by fanning calls out to the renderers that answer IMediaSeeking.
 * seekers() builds a fresh list from _graph.renderers() on every call, so nothing is cached and
 * each call sees the graph as it is then. Reads forward to the first seeker, while changes go to
 * each seeker in turn and report the first failure. The IMediaPosition methods convert between
 * seconds and 100 ns units and route through the IMediaSeeking methods, so both interfaces share
 * one fan-out and one E_NOTIMPL answer when no seeker exists.
 */
#include "graph_seeking.h"

#include <cmath>

#include "filter_graph.h"

namespace platform::media {
namespace {

// 100 ns units per second, so 1.5 s is 15,000,000 units.
constexpr double kUnitsPerSecond = 10'000'000.0;

// Rounds to the nearest unit: 1.23456789 s gives 12,345,678.9, stored as 12,345,679.
LONGLONG toUnits(REFTIME seconds) { return std::llround(seconds * kUnitsPerSecond); }

}  // namespace

// Order follows _graph.renderers(); renderers that don't answer IMediaSeeking are skipped.
std::vector<com::ComPtr<IMediaSeeking>> GraphSeeking::seekers() {
  std::vector<com::ComPtr<IMediaSeeking>> result;
  for (const auto& renderer : _graph.renderers())
    if (auto seeking = renderer.as<IMediaSeeking>()) result.push_back(seeking);
  return result;
}

// The result is the AND of every seeker's bits. A seeker whose own query fails counts as 0 and
// clears them all. Example: 0x2F and 0x0B give 0x0B.
HRESULT GraphSeeking::GetCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  const auto all = seekers();
  if (all.empty()) return E_NOTIMPL;
  // What every renderer can do.
  DWORD common = ~DWORD{0};
  for (const auto& s : all) {
    DWORD c = 0;
    if (FAILED(s->GetCapabilities(&c))) c = 0;
    common &= c;
  }
  *capabilities = common;
  return S_OK;
}

// The pointer goes unchecked to the first seeker; the other read methods below do the same.
HRESULT GraphSeeking::GetDuration(LONGLONG* duration) {
  const auto all = seekers();
  return all.empty() ? E_NOTIMPL : all.front()->GetDuration(duration);
}

HRESULT GraphSeeking::GetStopPosition(LONGLONG* stop) {
  const auto all = seekers();
  return all.empty() ? E_NOTIMPL : all.front()->GetStopPosition(stop);
}

HRESULT GraphSeeking::GetCurrentPosition(LONGLONG* current) {
  const auto all = seekers();
  return all.empty() ? E_NOTIMPL : all.front()->GetCurrentPosition(current);
}

HRESULT GraphSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
  const auto all = seekers();
  return all.empty() ? E_NOTIMPL : all.front()->GetPositions(current, stop);
}

HRESULT GraphSeeking::GetRate(double* rate) {
  const auto all = seekers();
  return all.empty() ? E_NOTIMPL : all.front()->GetRate(rate);
}

// The caller's variables are never updated with positions a renderer writes back, because only the
// local copies are passed.
HRESULT GraphSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  const auto all = seekers();
  if (all.empty()) return E_NOTIMPL;
  HRESULT result = S_OK;
  for (const auto& s : all) {
    // Each renderer gets the caller's values, not what an earlier one wrote back.
    LONGLONG c = current ? *current : 0;
    LONGLONG e = stop ? *stop : 0;
    // A null side stays null, and the flags pass through unchanged.
    const HRESULT hr = s->SetPositions(current ? &c : nullptr, currentFlags, stop ? &e : nullptr, stopFlags);
    // The first failure is kept, but later renderers are still called, so some may have moved even
    // when this fails.
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

HRESULT GraphSeeking::SetRate(double rate) {
  const auto all = seekers();
  if (all.empty()) return E_NOTIMPL;
  HRESULT result = S_OK;
  for (const auto& s : all) {
    const HRESULT hr = s->SetRate(rate);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

// *seconds is written only on success. Example: 15,000,000 units give 1.5.
HRESULT GraphSeeking::getSeconds(HRESULT (GraphSeeking::*get)(LONGLONG*), REFTIME* seconds) {
  // Checked before delegating, so a null pointer yields E_POINTER even when there are no seekers.
  if (seconds == nullptr) return E_POINTER;
  LONGLONG units = 0;
  const HRESULT hr = (this->*get)(&units);
  if (SUCCEEDED(hr)) *seconds = static_cast<double>(units) / kUnitsPerSecond;
  return hr;
}

HRESULT GraphSeeking::get_Duration(REFTIME* length) { return getSeconds(&GraphSeeking::GetDuration, length); }
HRESULT GraphSeeking::get_CurrentPosition(REFTIME* time) {
  return getSeconds(&GraphSeeking::GetCurrentPosition, time);
}
HRESULT GraphSeeking::get_StopTime(REFTIME* time) { return getSeconds(&GraphSeeking::GetStopPosition, time); }

HRESULT GraphSeeking::put_CurrentPosition(REFTIME time) {
  LONGLONG units = toUnits(time);
  // A null stop with NoPositioning leaves every renderer's stop position as it was.
  return SetPositions(&units, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT GraphSeeking::put_StopTime(REFTIME time) {
  LONGLONG units = toUnits(time);
  // Mirror of put_CurrentPosition: only the stop moves.
  return SetPositions(nullptr, AM_SEEKING_NoPositioning, &units, AM_SEEKING_AbsolutePositioning);
}

HRESULT GraphSeeking::put_Rate(double rate) { return SetRate(rate); }
HRESULT GraphSeeking::get_Rate(double* rate) { return GetRate(rate); }

}  // namespace platform::media
