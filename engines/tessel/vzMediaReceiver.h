// One received video stream of the multi-stream receiver: a graph of its own
// with a multicast receiver filter and a video renderer whose window is a
// child of the panel window the host supplied. The graph starts with the
// receiver filter alone; once that filter has settled on a received media
// type it asks its graph for a reconnection, and the graph is rebuilt
// (receiver -> inserted decoders -> renderer) on the graph manager's event
// thread, again at every new media type, each rebuild followed by a call of
// the owner's MediaReceiverProc.
//
// Lifecycle: construct -> initialize -> setAddress -> start -> (rebuilds) ->
// detach (optional: the panel may go from then on) -> shutdown.
//
// Threads: the owner calls initialize, setAddress, start, detach and
// shutdown, never two at once; the accessors may be called on any thread
// meanwhile (after shutdown they answer nothing); the graph manager's event
// thread rebuilds and notifies the owner; the build's inserted-filters
// callback runs inside the rebuild.
// Locks: _lock serialises initialize, start, the rebuild and shutdown, and
// is held while the graph stops, is built and runs (which may take long).
// _stateLock, taken briefly (only the renderer's own locks after it), guards
// the error text, the detached flag and the showing and hiding of the video
// window. The accessors and detach take no _lock and never wait for a
// rebuild: the window accessors go to the renderer itself, which answers on
// any thread. Order: the owner's lock (around start only, before any
// rebuild), then _lock, then _stateLock. The event thread calls the owner
// after leaving _lock, so the owner may take its own lock there. shutdown
// joins the event thread with no lock held.
#pragma once

#include <atomic>
#include <mutex>

#include "koCriticalSection.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "koString.h"
#include "types.h"
#include "vzFilter.h"
#include "wire_protocol.h"

class vzGraphManager;
class vzInfluxFilter;
class vzVideoRenderFilter;

class vzMediaReceiver : public koObject {
  KO_CLASS_INFO(vzMediaReceiver, koObject)

 public:
  // Called on the event thread after every rebuild, whether it succeeded or not.
  using MediaReceiverProc = void (*)(vzMediaReceiver* receiver, void* user);

  // The group and port a new receiver listens on until setAddress.
  static constexpr const char* kDefaultAddress = "224.0.1.0";
  static constexpr unsigned short kPort = engines::MainVideoPort;
  // The error text of a build that found no decoder for the received type.
  static constexpr const char* kDecoderNotFound = "Build Graph: VIDEO-DECODER filter is not found.";
  // The video window's style: child, clipping siblings and children.
  static constexpr long kVideoWindowStyle = 0x46000000;

  vzMediaReceiver(MediaReceiverProc ownerProc, void* ownerUser);
  vzMediaReceiver(const vzMediaReceiver&) = delete;
  vzMediaReceiver& operator=(const vzMediaReceiver&) = delete;

  // Creates the graph manager and the two filters; the video window will be
  // a child of `panel` (0: top level). False when the graph cannot be made or
  // a filter is missing (one box lists every missing filter); the filters are
  // gone then, and shutdown (or the last release) ends the graph manager, so
  // that a caller holding a lock need not wait for its thread here.
  bool initialize(HWND panel);
  // Puts the receiver filter alone into the graph and runs it; the result of
  // the start.
  bool start();
  // Takes the video window out of the panel for good: hidden, top level, and
  // no later rebuild shows it again, so the host may destroy the panel.
  // Does not wait for a rebuild in progress.
  void detach();
  // Stops and empties the graph, releases the filters and ends the graph
  // manager with its event thread. A rebuild in progress is let finish the
  // step it is in and does no more. Always true. Not from the event thread.
  bool shutdown();

  // Reception, read from the receiver filter (0, false or empty before
  // initialize and after shutdown).
  bool getValid() const { return _valid; }
  koString getErrorMessage() const;
  bool isStreaming() const;
  bool isSocketOpen() const;
  // The group address, fixed before start.
  void setAddress(const koString& address);
  const koString& getAddress() const { return _address; }
  unsigned getReceiveRate() const;
  unsigned getFrameRate() const;
  unsigned getNumDropPackets() const;
  unsigned getNumDropFrames() const;
  unsigned getPacketSize() const;
  koString getMediaTypeString() const;
  // The caption the sender carries in the user data of its samples: the text
  // up to the first zero byte, or all of the user data when it holds none.
  koString getCaption() const;

  // The video window inside the panel, answered at once even while a rebuild
  // runs. While the renderer is out of the graph (before the first rebuild,
  // during one) the setters change nothing and the getters answer 0, 0
  // (position) and 1, 1 (size).
  void setVideoPosition(int left, int top);
  void getVideoPosition(int& left, int& top) const;
  void setVideoSize(unsigned width, unsigned height);
  void getVideoSize(unsigned& width, unsigned& height) const;
  // The native size of the received video; 0, 0 while none is known.
  void getVideoResolution(unsigned& width, unsigned& height) const;

  // Shows a formatted text in an error box.
  static void showMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

 protected:
  ~vzMediaReceiver() override;

  bool buildGraph();
  void onGraphEvent(int kind, void* param1, void* param2);
  // Inside the build, on the thread that connects (tests hold a rebuild here).
  virtual void onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count);
  static void graphEventProc(int kind, void* param1, void* param2, void* user);
  static void filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user);

  bool createFilters();
  void configureFilters();
  void releaseFilters();

 private:
  // Hides the video window and takes it out of the panel (under _stateLock).
  void hideVideoWindow();
  // The filters as the accessors use them: a reference taken under
  // _stateLock; the renderer only while it is in the graph.
  koObjectPtr<vzInfluxFilter> receiverFilter() const;
  // What `read` answers from the receiver filter; `fallback` without it.
  template <typename Result, typename Read>
  Result askReceiver(Result fallback, Read read) const;
  koObjectPtr<vzVideoRenderFilter> rendererInGraph() const;
  // Takes the graph manager out and shuts it down outside _lock.
  void endGraphManager();
  // Stops the graph and takes every filter out of it (under _lock).
  void emptyGraph();

  HWND _panel = 0;                               // owner's thread, before start
  koCriticalSection _lock;                       // the graph: its changes, builds and runs
  mutable std::mutex _stateLock;                 // a leaf: see the head of this file
  koObjectPtr<vzGraphManager> _graphManager;     // _lock (set and cleared on the owner's thread)
  std::atomic<bool> _valid{false};               // the graph is built
  std::atomic<bool> _rendering{false};           // the renderer is in the graph; changed under _lock
  koString _errorMessage;                        // _stateLock
  // Set and cleared on the owner's thread under _lock and _stateLock.
  koObjectPtr<vzVideoRenderFilter> _videoRender;
  koObjectPtr<vzInfluxFilter> _videoReceiver;
  koString _address = kDefaultAddress;           // owner's thread, before start
  std::atomic<bool> _detached{false};            // set under _stateLock; rebuilds do nothing once set
  MediaReceiverProc _ownerProc;
  void* _ownerUser;
};
