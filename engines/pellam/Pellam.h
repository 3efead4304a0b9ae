// Pellam: the receiver engine object. It receives a sender's video, audio
// and pointer streams from a multicast group, rebuilds its one filter graph
// whenever the sender's announced status asks for another layout, shares
// the participants' pointers through the value mediator and mixes them into
// the picture, and renders it into the window its host gives it. It
// implements the 91 operations of PellamIf for the host (flat entries) and
// for remote controls (through the skeleton).
//
// Threads and the one engine lock `_lock` (re-entrant, engine_lock.h):
//   host thread          flat entries; every operation takes the lock itself
//   skeleton thread      remote operations, each taking the lock itself; the
//                        setters that may take long are handed to the work
//                        thread, so the channel stays free for queries
//   graph event thread   reconnect requests: rebuild under the lock
//   status thread        status records, handled under the lock
//   work thread          the value mediator's events and every call of the
//                        mediator but getValue and setValue (atomic), the
//                        long remote setters, the channel follower
//   remote freeze watch  the end of a remote caller's freeze that outlived
//                        its limit (remote_freeze.h): thaws under the lock
// The lock is never held while the graph runs, stops or starts (a stop
// waits for the streaming threads): the thread that changes the graph's
// state marks it busy and leaves the lock meanwhile, so queries, setters and
// the host's timers go on; an entrant that must touch the graph while it is
// busy waits for it without the lock, at most kGraphWait, and else records
// the failure ("Graph: busy"); the host's ticks skip their graph work then.
// Shutdown waits for it however long it takes, so no thread comes back from
// a state change to a graph that is gone.
// Nor does the pointer sender keep it waiting for the message it paces out:
// every change of it cuts that message short first.
// The mediator's threads never take the engine lock: its events are handed
// to the work thread, which takes the lock for what touches filters. The
// mediator is closed, moved and reopened only on the work thread without
// the engine lock (its close waits for its threads). The lock is never held
// while a thread is joined, the graph manager shuts down or the status
// receiver, the mediator or the work thread is closed: shutdown sets
// `_stopping` under the lock first, and every later handler does nothing.
// No thread holds the mediator's lock and the engine lock together: under
// its lock the mediator only hands work over, and the engine calls it only
// for its value (which takes no lock) while holding the engine lock. The
// work queue's lock is a leaf.
//
// UI events ("TimerStop", "TimerStart", "ResizeForm") are raised on the
// working thread with the lock held: the host must not block in them.
//
// Text results (const koString&) refer to a copy kept per calling thread,
// valid until that thread asks again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Heralda.h"
#include "PellamIf.h"
#include "koArray.h"
#include "engine_lock.h"
#include "remote_freeze.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "koString.h"
#include "pellam_rules.h"
#include "types.h"
#include "ui_events.h"
#include "vzValueMediator.h"

class HeraldaReceiver;
class vzAudioRenderFilter;
class vzBulgelensFilter;
class vzCursorpinFilter;
class vzDVSplitterFilter;
class vzDrawCaptionFilter;
class vzFilter;
class vzGraphManager;
class vzInfluxFilter;
class vzLayerblendFilter;
class vzLoudmeterFilter;
class vzMulticastDetectors;
class vzOutfluxFilter;
class vzPointerMixerFilter;
class vzReshaperFilter;
class vzVideoRenderFilter;

namespace engines {
class WorkQueue;
}

namespace pellam {
// The work thread's keys: the engine's own work (the mediator's events and
// moves), at most one task of each kind waiting, below kRemoteKeys; the
// remote calls that may take long from there on, one key per operation
// (freeze, which must not merge, under 0).
enum WorkKey {
  ValueListWork = 1,
  SameValueWork,
  OtherEventWork,
  MediatorAddressWork,
  MediatorTimeToLiveWork,
  MediatorRejectionWork,
  ChannelFollowWork,
};
constexpr int kRemoteKeys = 100;
}  // namespace pellam

// Where the engine starts and the times it keeps; the defaults are the
// system's. Tests start on a group of their own and shorten the times.
struct PellamOptions {
  koString group = pellam::kDefaultGroup;  // every channel's group at start
  std::uint32_t statusLifetimeMs = 3000;   // a sender silent this long counts as gone
  std::uint32_t mediatorNotifyMs = 2500;  // the value mediator's own defaults
  std::uint32_t mediatorLostMs = 5000;
  std::uint32_t mediatorDetectedBlankMs = 1000;
  std::uint32_t mediatorLostBlankMs = 10000;
  // How long a freeze a remote caller started lasts at most (remote_freeze.h).
  std::chrono::milliseconds remoteFreezeLimit = engines::kRemoteFreezeLimit;
};

// The failure record of the graph builds: count, ErrorCategoryEnum, step text.
struct PellamErrorState {
  int count = 0;
  int category = 0;
  koString text;
};

class Pellam : public koObject, public PellamIf {
  KO_CLASS_INFO(Pellam, koObject)

 public:
  explicit Pellam(const PellamOptions& options = {});
  Pellam(const Pellam&) = delete;
  Pellam& operator=(const Pellam&) = delete;

  // Starts COM, the graph manager, the filters, the value mediator and the
  // status receiver; reads the registry values. No graph is built yet.
  // False when COM, the graph manager or a required filter is missing.
  bool initialize(HWND owner);
  // Stops everything, writes the registry values; always true. The skeleton
  // must be closed before (no remote call in flight).
  bool shutdown();
  // Stops the graph and every thread of the engine, saving nothing; the
  // calls handed to the work thread are dropped. Shutdown and the
  // destructor do so too.
  void stopThreads();

  bool setCallbackFunction(UICallbackFunction function, void* user);
  // Told the engine's group and time to live after every change of either,
  // whatever made it (a flat or remote call, the sender's status, a
  // settings file): the library moves the remote control's channel there.
  // Called on the work thread without the engine lock; changes that come
  // quickly one after another may be told once, with the last values.
  using ChannelFollower = std::function<void(const koString& address, unsigned long timeToLive)>;
  void setChannelFollower(ChannelFollower follower);
  bool checkQuit() const;
  bool writeIniFile(const koString& path);
  bool readIniFile(const koString& path);

  // Hands a remote call that may take long to the work thread, under its
  // key (pellam::kRemoteKeys on; 0 never merges); false when dropped.
  bool handRemote(int key, std::function<void()> call);
  // handRemote as the engine's skeleton takes it.
  std::function<bool(int, std::function<void()>)> remoteHand() {
    return [this](int key, std::function<void()> call) { return handRemote(key, std::move(call)); };
  }
  // Waits until the work handed over so far has run, at most `limit`; true
  // when it has. Without the lock (the library, before shutdown).
  bool settleWork(std::chrono::milliseconds limit);

  // What tests and benchmarks look at (under the lock).
  vzGraphManager* graphManager() const { return _graphManager.get(); }
  vzVideoRenderFilter* videoRender() const { return _videoRender.get(); }
  // The filter of that instance name ("PointerReceiver1", "DrawCaption",
  // "AudioRender" for the audio renderer); null when the engine has none.
  vzFilter* filter(const char* name) const;
  int pointerPort() const;
  unsigned getNumPointerReceivers() const;
  // The port each pointer receiver listens on, own first.
  std::vector<unsigned short> pointerReceiverPorts() const;
  // How many graph builds the engine made so far.
  unsigned getNumBuilds() const;
  // Whether the graph runs now (once a state change in progress ended).
  bool isGraphRunning() const;
  // Tests: runs in every graph state change right after the graph's own
  // start (`run`) or stop, without the lock, the graph still marked busy.
  void setGraphStateHook(std::function<void(bool run)> hook);
  // Hands a task to the work thread and waits until it and everything
  // handed over before it has run (tests: let the mediator's events settle).
  void drainWork();
  // The mediator's group, read on the work thread.
  koString mediatorAddress();
  // How many unknown status values were reported so far.
  unsigned getNumStatusReports() const;
  bool isFrozen() const;

  // PellamIf.
  bool getValid() const override;
  void getErrorMessage(int& count, int& category, koString& text) const override;
  void setStart(bool start) override;
  bool getStart() const override;
  void setPointerTransmissionOn(bool value) override;
  bool getPointerTransmissionOn() const override;
  bool receiveSenderData() const override;
  bool receiveVideo() const override;
  bool receiveAudio() const override;
  bool receivePointerFocus() const override;
  void setAddress(const koString& address) override;
  const koString& getAddress() const override;
  void setTimeToLive(unsigned long timeToLive) override;
  unsigned long getTimeToLive() const override;
  void setSynchronizeSenderAddressOn(bool value) override;
  bool getSynchronizeSenderAddressOn() const override;
  koString createIPv4Address() override;
  koString createIPv6Address() override;
  const koString& getCurrentReceiveAddress() const override;
  unsigned getNumRejectionAddress() const override;
  koString getRejectionAddress(unsigned index) override;
  void addRejectionAddress(const koString& address) override;
  void removeRejectionAddress(unsigned index) override;
  int getVideoReceiverMainReceiveRate() const override;
  int getVideoReceiverMainFrameRate() const override;
  int getVideoReceiverMainNumDropPackets() const override;
  int getVideoReceiverMainNumDropFrames() const override;
  int getVideoReceiverMainPacketSize() const override;
  int getVideoReceiverSubReceiveRate() const override;
  int getVideoReceiverSubFrameRate() const override;
  int getVideoReceiverSubNumDropPackets() const override;
  int getVideoReceiverSubNumDropFrames() const override;
  int getVideoReceiverSubPacketSize() const override;
  int getAudioReceiverReceiveRate() const override;
  int getAudioReceiverFrameRate() const override;
  int getAudioReceiverNumDropPackets() const override;
  int getAudioReceiverNumDropFrames() const override;
  int getAudioReceiverPacketSize() const override;
  int getPointerFocusReceiverReceiveRate() const override;
  int getPointerFocusReceiverFrameRate() const override;
  int getPointerFocusReceiverNumDropPackets() const override;
  int getPointerFocusReceiverNumDropFrames() const override;
  int getPointerFocusReceiverPacketSize() const override;
  int getPointerReceiverReceiveRate() const override;
  int getPointerReceiverFrameRate() const override;
  int getPointerReceiverNumDropPackets() const override;
  int getPointerReceiverNumDropFrames() const override;
  int getPointerReceiverPacketSize() const override;
  void setPointerSenderMaxTransmissionRate(int value) override;
  int getPointerSenderMaxTransmissionRate() const override;
  void setPointerSenderTransmissionCount(int value) override;
  int getPointerSenderTransmissionCount() const override;
  void setPointerSenderPacketSize(int value) override;
  int getPointerSenderPacketSize() const override;
  bool addMulticastDetector(const koString& address) override;
  bool removeMulticastDetector(const koString& address) override;
  bool wasDetectedMulticast(const koString& address) override;
  void setPointerAutomaticSetupOn(bool value) override;
  bool getPointerAutomaticSetupOn() const override;
  void setGeneralPointer(int value) override;
  int getGeneralPointer() const override;
  void setRaiseOn(bool value) override;
  bool getRaiseOn() const override;
  void setRaisePointer(int value) override;
  int getRaisePointer() const override;
  void setDrawLocusOn(bool value) override;
  bool getDrawLocusOn() const override;
  void setLocusPointer(int value) override;
  int getLocusPointer() const override;
  void setPointer(int slot, int shape) override;
  int getPointer(int slot) const override;
  void setPointerPhrase(int slot, const koString& phrase) override;
  const koString& getPointerPhrase(int slot) const override;
  void setPointerColor(int slot, const unsigned char* rgb) override;
  void getPointerColor(int slot, unsigned char* rgb) const override;
  void setPointerCoordinate(int value) override;
  int getPointerCoordinate() const override;
  void computePointerRegion() override;
  void updateCaption() override;
  void setVideoWindowPolicy(int value) override;
  int getVideoWindowPolicy() const override;
  void setKeepVideoAspect(bool value) override;
  bool getKeepVideoAspect() const override;
  void setFitWindowToVideo(bool value) override;
  bool getFitWindowToVideo() const override;
  void computeVideoWindow() override;
  void getVolume(int& left, int& right) const override;
  void setVolumeEvaluationTime(int value) override;
  int getVolumeEvaluationTime() const override;
  void quit() override;
  void freeze(bool on) override;

 protected:
  ~Pellam() override;

 private:
  // Lifecycle (Pellam.cpp).
  void resetSettings();
  void showMessage(const koString& text) const;
  std::int64_t now() const;

  // Filter set (pellam_filter_set.cpp).
  bool createFilters();
  void configureFilters();
  void releaseFilters();

  // Graph layouts (pellam_graph.cpp); the lock is held.
  void tearDownGraph();
  bool buildGraph();
  // Builds, then runs the graph when started and the build left something to play.
  void buildAndRun();
  bool buildDVGraph();
  bool buildNoneGraph();
  bool buildPartialZoomGraph();
  bool buildBulgelensGraph();
  bool buildImageCompoundGraph();
  bool buildAudioGraph();
  bool buildCommonTail();
  bool connect(const vzFilter* up, unsigned out, const vzFilter* down, unsigned in, int category,
               const char* text);
  bool connectIndirect(const vzFilter* up, unsigned out, const vzFilter* down, unsigned in, int category,
                       const char* text);
  bool recordFailure(int category, const koString& text);
  // With the lock held: waits (without it) until no other thread changes
  // the graph's state; false, with the failure recorded, after kGraphWait.
  bool awaitGraph();
  // Runs or stops the graph without the lock, the graph marked busy.
  void changeGraphState(bool run);
  // Awaits the graph, stops it and tears it down; false (nothing stopped)
  // when the graph stayed busy.
  bool stopGraph();
  // Stop and tear down, then build and start or stop; nothing while frozen.
  void rebuild();
  // The remote freeze watch's thread: a remote caller's thaw never came.
  void endRemoteFreeze();

  // Following the sender's status (pellam_status.cpp).
  static void statusProc(int mask, const Heralda& record, void* user);
  static void graphEventProc(int kind, void* param1, void* param2, void* user);
  static void filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user);
  void onStatus(int mask, const Heralda& record);
  void onGraphEvent(int kind);
  void onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count);
  void applyLayout(const Heralda& record);
  void applyInPlace(const Heralda& record, unsigned invalid);
  void followSenderAddress(const koString& address);

  // Pointer sharing (pellam_pointers.cpp).
  static void valueMediatorProc(vzValueMediator::EventTypeEnum event, void* data, void* user);
  void onValueList(const std::vector<int>& values);
  void onSameValue();
  void onOtherMediatorEvent();
  void resetPointerSettings();
  void resizePointerReceivers(unsigned n);
  void assignPointerPorts(const std::vector<int>& others);
  void setupPointerAutomatically(int port);
  void setupPointerCapture();
  // Hand the mediator's moves to the work thread (which makes them without
  // the engine lock); the rejection list goes over whole.
  void moveMediator(const koString& address);
  void setMediatorTimeToLive(unsigned long timeToLive);
  void setMediatorRejections();
  // Hands the channel follower the engine's group and time to live as they
  // stand when the work thread comes to it.
  void channelsMoved();
  // Runs `change` on the pointer sender once the message it paces out was
  // cut short (its setters would wait for it to leave), with transmission
  // held off meanwhile so that no new one takes its place.
  void changePointerSender(const std::function<void(vzOutfluxFilter&)>& change);

  // Settings (pellam_settings.cpp).
  void loadRegistry();
  void saveRegistry();

  engines::EngineLock _lock;           // the engine lock; see the head of this file
  std::atomic<bool> _stopping{false};  // set under _lock before shutdown lets the threads go
  const PellamOptions _options;
  HWND _owner = 0;

  koObjectPtr<vzGraphManager> _graphManager;
  koObjectPtr<HeraldaReceiver> _statusReceiver;
  koObjectPtr<vzValueMediator> _valueMediator;  // touched on the work thread only, but for its value
  koObjectPtr<vzMulticastDetectors> _detectors;
  std::unique_ptr<engines::WorkQueue> _work;
  engines::RemoteFreeze _remoteFreeze;  // armed while a remote caller's freeze holds; stopped without _lock

  bool _valid = true;
  bool _playable = true;  // the last build left video or sound to play (its other part may have failed)
  bool _senderAudioOn = true;  // the sender announces an audio stream
  bool _start = true;
  std::atomic<std::int64_t> _lastStatusTime{pellam::kNever};  // ms on the engine's clock; written by the status thread
  PellamErrorState _error;
  unsigned _builds = 0;
  bool _frozen = false;
  std::atomic<bool> _quit{false};  // read by the host's poll
  engines::UiCallback _callback;
  std::function<void(bool)> _graphStateHook;  // see setGraphStateHook
  ChannelFollower _channelFollower;
  bool _synchronizeSenderAddressOn = false;
  int _focusDisplay = 0;
  bool _directVideoModeOn = false;
  bool _dvInterleavedModeOn = false;
  pellam::InPlaceSettings _inPlace;  // the zoom and overlay values last given to the filters
  unsigned _statusReports = 0;  // unknown status values reported
  int _pointerCoordinate = 1;
  pellam::PointerSettings _pointers;
  int _videoWindowPolicy = 1;
  bool _keepVideoAspect = true;
  bool _fitWindowToVideo = false;
  koArray<koString> _rejections;  // the one rejection list, copied into every receiver
  int _ownPort = 8400;            // the mediated pointer port (the mediator's own value)

  // The filters, in the order they are made.
  koObjectPtr<vzVideoRenderFilter> _videoRender;
  koObjectPtr<vzAudioRenderFilter> _audioRender;
  koObjectPtr<vzInfluxFilter> _videoReceiverMain;
  koObjectPtr<vzInfluxFilter> _videoReceiverSub;
  koObjectPtr<vzInfluxFilter> _audioReceiver;
  koObjectPtr<vzInfluxFilter> _pointerFocusReceiver;
  koArray<koObjectPtr<vzInfluxFilter>> _pointerReceivers;
  koObjectPtr<vzOutfluxFilter> _pointerSender;
  koObjectPtr<vzReshaperFilter> _reshaper1;
  koObjectPtr<vzReshaperFilter> _reshaper2;
  koObjectPtr<vzLayerblendFilter> _layerblend;
  koObjectPtr<vzBulgelensFilter> _bulgelens;
  koObjectPtr<vzPointerMixerFilter> _pointerMixer;
  koObjectPtr<vzCursorpinFilter> _cursorpin;
  koObjectPtr<vzDVSplitterFilter> _dvSplitter;
  koObjectPtr<vzLoudmeterFilter> _loudmeter;
  koObjectPtr<vzDrawCaptionFilter> _drawCaption;
};
