// One filter graph as the engines see it: the graph and its control
// interfaces, a media event thread that turns stream completions and
// reconnect requests into calls of the owner's GraphStatusProc, wrapped
// filters added, connected (directly or through what intelligent connect
// inserts, reported to GraphFiltersInsertedProc), run, paused and stopped,
// and the graph's video window.
//
// Lifecycle: construct -> initialize -> any number of builds and runs ->
// shutdown (after the owner stopped the graph and removed its filters).
//
// Threads: the manager takes no lock; the owner serialises its calls,
// including those made from inside the GraphStatusProc, which runs on the
// manager's event thread and must not call shutdown nor drop the last
// reference to the manager (both wait for that thread). The inserted callback
// runs on the thread that called connectFilterIndirect, inside that call.
#pragma once

#include <atomic>

#include "graphery_export.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "types.h"
#include "vzFilter.h"

class koThread;
class IGraphBuilder;
class IMediaControl;
class IMediaSeeking;
class IMediaEventEx;
class IVideoWindow;
class IBasicVideo;

enum GraphStatusKind { GraphStreamComplete = 0, GraphReconnectRequest = 1 };

// kind is a GraphStatusKind; param1 and param2 are the event's parameters
// (numbers only: they were freed before the call).
using GraphStatusProc = void (*)(int kind, void* param1, void* param2, void* user);
// The filters one indirect connection inserted, upstream first, count >= 1;
// the array and its wrappers go when the callback returns.
using GraphFiltersInsertedProc = void (*)(const koObjectPtr<vzFilter>* filters, unsigned count, void* user);

class GRAPHERY_API vzGraphManager : public koObject {
  KO_CLASS_INFO(vzGraphManager, koObject)

 public:
  // Run states kept by getStatus.
  enum { StatusRunning = 0, StatusStopped = 1, StatusPaused = 2 };

  vzGraphManager(GraphStatusProc statusProc, void* statusUser, GraphFiltersInsertedProc insertedProc,
                 void* insertedUser);
  vzGraphManager(const vzGraphManager&) = delete;
  vzGraphManager& operator=(const vzGraphManager&) = delete;

  // Creates the graph, its interfaces and the event thread; false at the
  // first failure (shutdown still releases what was obtained). The running
  // object table is not used: addToRot is accepted and ignored.
  bool initialize(bool addToRot);
  // Stops the event thread and releases the interfaces; always true.
  bool shutdown();

  // Run-state changes; each is refused (false, nothing called) when the
  // graph is settled in that state or not initialised. The state recorded
  // is the one the graph reached, so a failed start can be tried again; a
  // graph that did not settle in time refuses no next request.
  bool start();
  bool stop();
  bool pause();
  int getStatus() const { return _status; }

  void addFilter(const vzFilter* filter);
  // Disconnects every connected pin of the filter, then removes it.
  void removeFilter(const vzFilter* filter);
  void removeAllFilters();
  unsigned getNumFilters() const;

  // Output pin outputPin of up straight to input pin inputPin of down.
  bool connectFilterDirect(const vzFilter* up, unsigned outputPin, const vzFilter* down, unsigned inputPin);
  // The same pins joined through what intelligent connect inserts; every
  // inserted filter is reported once to the inserted callback, upstream
  // first, branches included.
  bool connectFilterIndirect(const vzFilter* up, unsigned outputPin, const vzFilter* down, unsigned inputPin);
  // Breaks every connection from up to down; writes the pin indexes of the
  // last one broken (untouched when none); false only for a null wrapper.
  bool disconnectFilter(const vzFilter* up, unsigned& outputPin, const vzFilter* down, unsigned& inputPin);

  // The graph's video window (answered by the video renderer in the graph).
  void setVideoWindowPosition(int left, int top);
  void getVideoWindowPosition(int& left, int& top) const;    // 0, 0 on failure
  void setVideoWindowSize(unsigned width, unsigned height);
  void getVideoWindowSize(unsigned& width, unsigned& height) const;  // 1, 1 on failure
  void setVideoWindowOwner(HWND owner);
  HWND getVideoWindowOwner() const;
  void setVideoWindowStyle(long style);
  long getVideoWindowStyle() const;
  void setVideoWindowVisible(bool visible);
  bool getVideoWindowVisible() const;
  void setVideoWindowAutoShow(bool autoShow);
  bool getVideoWindowAutoShow() const;
  void getVideoWindowResolution(unsigned& width, unsigned& height) const;  // 0, 0 on failure

 protected:
  ~vzGraphManager() override;
  unsigned mediaEventLoop();
  static unsigned mediaEventLoopProc(void* manager);

 private:
  bool changeState(int target);

  GraphStatusProc _statusProc;
  void* _statusUser;
  GraphFiltersInsertedProc _insertedProc;
  void* _insertedUser;
  int _status = StatusStopped;  // the state the graph last reached (or was asked for while unsettled)
  bool _settled = true;         // false while the graph did not report a settled state
  IGraphBuilder* _graph = nullptr;
  IMediaControl* _mediaControl = nullptr;
  IMediaSeeking* _mediaSeeking = nullptr;  // held until shutdown; unused
  IMediaEventEx* _mediaEvent = nullptr;
  IVideoWindow* _videoWindow = nullptr;
  IBasicVideo* _basicVideo = nullptr;
  std::atomic<bool> _run{false};  // the event thread loops while set
  koThread* _eventThread = nullptr;
};
