// The multi-stream receiver engine: an ordered list of media receivers, one
// per received group address, each rendering into a panel window the host
// makes when the engine asks for it ("AddMediaReceiver"), and two capped FIFO
// queues of additions and removals that remote callers request and the host
// carries out on its own thread.
//
// Threads that enter: the host's (flat entries), the skeleton's channel
// thread (remote calls: queries, requests, the minimize switch) and each
// media receiver's event thread (the resize notification after a rebuild).
// Only the host adds and removes streams: the skeleton turns remote adds and
// removes into requests, and tells the engine which remote control each of
// its requests comes from (TesselCallers).
//
// Locks: _lock (re-entrant) guards the list, both queues and the UI callback,
// and is held for short steps only: nothing under it waits for the network, a
// graph's state change, a rebuild, a frame being drawn or another thread. An
// operation on one stream takes a reference to its media receiver under _lock
// and asks it after leaving it (a media receiver answers while it rebuilds,
// and after its shutdown answers nothing); a new stream's graph is made with
// the lock left; the windows are sized outside it, under _sizing. Order:
// _lock, then a media receiver's own locks; _sizing before them, never
// before _lock.
// A removed media receiver is unlinked under _lock and shut down once its
// thread has left _lock altogether (shutting down joins its event thread,
// which may be waiting for _lock): a removal from inside an event handler
// that holds _lock is finished when the outermost holding operation ends.
// "AddMediaReceiver" and "RemoveMediaReceiver" are raised holding _lock,
// "ResizePanel", "ResizePanelAll", "TimerStop", "TimerStart" and
// "SettingNotApplied" without it;
// a "ResizePanel" handler must not remove the stream it names (it runs on
// that stream's event thread).
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "TesselIf.h"
#include "TesselSkelEx.h"
#include "flat_types.h"
#include "koArray.h"
#include "koCriticalSection.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "koString.h"
#include "tessel_settings_file.h"
#include "vzMediaReceiver.h"

class Tessel : public koObject, public TesselIf, public TesselCallers {
  KO_CLASS_INFO(Tessel, koObject)

 public:
  // At most this many streams at once.
  static constexpr unsigned kMaxMediaReceivers = tessel::kMaxStreams;
  // At most this many requests wait in each queue; a full queue refuses more.
  static constexpr unsigned kMaxQueuedRequests = 64;
  // The readings of at most this many remote controls are kept (a control
  // reads from its first address query until a call of another kind); a
  // new one takes the place of the one heard from least recently.
  static constexpr unsigned kMaxCallers = 16;
  // Controls whose reading gave way to another's, the latest this many: the
  // next removal of such a control is refused.
  static constexpr unsigned kMaxForgotten = 1024;
  // The longest address an add request carries (the host pops it into
  // VZ_FLAT_QUEUED_ADDRESS_SIZE bytes with its terminating zero).
  static constexpr unsigned kMaxQueuedAddressLength = VZ_FLAT_QUEUED_ADDRESS_SIZE - 1;
  // The video window's size while minimized.
  static constexpr unsigned kMinimizedWidth = 128;
  static constexpr unsigned kMinimizedHeight = 96;

  explicit Tessel(unsigned maxMediaReceivers = kMaxMediaReceivers);
  Tessel(const Tessel&) = delete;
  Tessel& operator=(const Tessel&) = delete;

  // Starts COM, reads the registry, clears the quit flag and both queues.
  bool initialize();
  // Writes the registry, shuts every media receiver down (raising nothing)
  // and drops queued requests.
  void shutdown();

  // TesselIf. A bad index (not below the number of streams, negative ones
  // included) answers 0, false or an empty text and leaves outputs alone.
  int getNumMediaReceiver() const override;
  bool addMediaReceiver(const koString& address) override;
  bool removeMediaReceiver(int index) override;
  bool getMediaReceiverValid(int index) const override;
  // Texts are this thread's copy, valid until its next text query.
  const koString& getMediaReceiverErrorMessage(int index) const override;
  bool getMediaReceiverStreaming(int index) const override;
  bool getMediaReceiverSocketOpen(int index) const override;
  const koString& getMediaReceiverCaption(int index) const override;
  const koString& getMediaReceiverMediaTypeString(int index) const override;
  const koString& getMediaReceiverAddress(int index) const override;
  int getMediaReceiverReceiveRate(int index) const override;
  int getMediaReceiverFrameRate(int index) const override;
  int getMediaReceiverNumDropPackets(int index) const override;
  int getMediaReceiverNumDropFrames(int index) const override;
  int getMediaReceiverPacketSize(int index) const override;
  void setMediaReceiverVideoPosition(int index, int x, int y) override;
  void getMediaReceiverVideoPosition(int index, int& x, int& y) const override;
  void setMediaReceiverVideoSize(int index, int width, int height) override;
  void getMediaReceiverVideoSize(int index, int& width, int& height) const override;
  void setVideoWindowMinimize(bool value) override;
  bool getVideoWindowMinimize() const override { return _minimized; }
  void quit() override { _quitRequested = true; }
  // Queue a request for the host; false when its queue is full (or the
  // address too long to hand over). An address waiting already is not
  // queued again (true).
  bool _requestAddMediaReceiver(const koString& address) override;
  // A removal names a stream when it is asked, and the host is given that
  // stream's index at the time it pops the request. A remote control's
  // removal right after it asked the address at that index, and no other
  // index's (a check), takes the stream the answer named, or none once it
  // is gone. After the control read addresses (nothing but address queries
  // and removals since), a removal takes the stream it found at the index,
  // as its own removals since moved them down, while nothing else changed
  // the list (no stream added, and none removed but those its own removals
  // took). Any other takes the stream at the index as the list will stand
  // once the removals queued before are carried out. True where that
  // stream is queued or waits already; false, nothing queued, where there
  // is none (or the queue is full), and for a control whose reading gave
  // way to others' before this removal (kMaxCallers).
  bool _requestRemoveMediaReceiver(int index) override;

  // TesselCallers: the remote control whose request this thread carries
  // out, from the skeleton's channel thread.
  void callerBegins(uint32_t caller) override;
  void callerEnds() override;

  bool checkQuit() const { return _quitRequested; }
  // Pop the oldest request; false, output untouched, when none waits.
  bool checkRequestAddMediaReceiver(koString& address);
  bool checkRequestRemoveMediaReceiver(int& index);

  // Settings file section "MultiReceiver": the stream list.
  bool writeIniFile(const koString& path);
  bool readIniFile(const koString& path);
  // Registry section "MultiReceiver": "VideoWindowMinimize".
  void loadRegistry();
  void saveRegistry() const;

  bool setUICallbackFunction(UICallbackFunction callback, void* user);

 protected:
  ~Tessel() override;
  // The media receiver of a new stream (tests make their own).
  virtual vzMediaReceiver* newMediaReceiver(vzMediaReceiver::MediaReceiverProc proc, void* user);

 private:
  // What a remote control's address query found at an index: a stream
  // (null once it is removed), or none; and the control's count of others'
  // changes then.
  struct Seen {
    bool asked = false;
    koObjectPtr<vzMediaReceiver> receiver;
    unsigned long long changes = 0;
  };
  // A remote control that reads the list, by the caller identity of its
  // requests, and what its address queries in a row found, per index below
  // the stream limit (as its removals since moved them down).
  struct Caller {
    uint32_t id = 0;
    unsigned long long heard = 0;    // the engine's count of calls when last heard from
    unsigned long long changes = 0;  // changes of the list its removals did not make
    bool reading = false;            // its current call asks an address or a removal
    int checked = -1;                // the index its last call asked the address of
    int only = -1;                   // the one index it asked, -2 after several
    std::vector<Seen> seen;
    // The streams its removals since the first of its queries took (queued,
    // waiting already, or removed): their removal changes nothing it read.
    std::vector<koObjectPtr<vzMediaReceiver>> accounted;
  };

  // Holds _lock; the outermost holder shuts the retired media receivers down
  // after leaving it.
  class Held {
   public:
    explicit Held(const Tessel& engine) : _engine(engine) {
      _engine._lock.enter();
      ++_engine._depth;
    }
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    const Tessel& _engine;
  };

  // Leaves _lock as often as this thread holds it, runs `work`, enters it
  // again as deep. What its holders retired stays theirs to shut down.
  template <typename Work>
  void withoutLock(Work&& work) const {
    const Left left = leaveWholly();
    work();
    enterAgain(left);
  }
  struct Left {
    int depth;
    koArray<koObjectPtr<vzMediaReceiver>> retired;
  };
  Left leaveWholly() const;
  void enterAgain(const Left& left) const;

  static void mediaReceiverProc(vzMediaReceiver* receiver, void* user);
  // After a rebuild: sizes the stream's video window and raises "ResizePanel".
  void onMediaReceiverChanged(vzMediaReceiver* receiver);

  // What `read` answers for entry `index`, asked after leaving _lock;
  // fallback for a bad index.
  template <typename Result, typename Read>
  Result ask(int index, Result fallback, Read read) const;
  // Entry `index` with a reference; null for a bad index. Under _lock.
  koObjectPtr<vzMediaReceiver> at(int index) const;
  // The same, taking _lock for the lookup only: the caller asks the stream
  // after leaving it.
  koObjectPtr<vzMediaReceiver> find(int index) const;
  // Sizes the stream's window as the minimize switch wants it, under _sizing.
  void fitVideoWindow(vzMediaReceiver& receiver) const;
  // The position of `receiver` in the list; -1 when absent. Under _lock.
  int indexOf(const vzMediaReceiver* receiver) const;
  // The remote control whose request this thread carries out; null on
  // other threads and for a control that reads nothing. Under _lock.
  Caller* currentCaller() const;
  // The same, begun where it reads nothing yet; the control heard from
  // least recently gives way to it when kMaxCallers read. Under _lock.
  Caller& readingCaller() const;
  // The list changed: every reading but the one whose removal took
  // `removed` (null: an add) counts it, and keeps no reference to it.
  // Under _lock.
  void changed(const vzMediaReceiver* removed);
  // The stream at `index` as the list will stand once the removals queued
  // (or taken by the host) are carried out; null for none. Under _lock.
  koObjectPtr<vzMediaReceiver> unqueued(int index) const;
  // Whether a removal of the stream waits already. Under _lock.
  bool removing(const vzMediaReceiver* receiver) const;
  // Raises an event through the UI callback when one is set.
  void raise(const char* event, intptr_t datum) const;

  const unsigned _maxMediaReceivers;
  mutable koCriticalSection _lock;
  mutable std::mutex _sizing;  // a leaf: one window sizing at a time
  koArray<koObjectPtr<vzMediaReceiver>> _mediaReceivers;  // _lock
  UICallbackFunction _callback = nullptr;                 // _lock
  void* _callbackUser = nullptr;                          // _lock
  std::atomic<bool> _minimized{false};                    // written under _lock
  std::atomic<bool> _quitRequested{false};
  koArray<koString> _addRequests;                         // _lock, oldest first
  koArray<koObjectPtr<vzMediaReceiver>> _removeRequests;  // _lock, oldest first
  // _lock: the stream of the removal the host took last, until removed.
  koObjectPtr<vzMediaReceiver> _taken;
  // _lock: the remote controls heard from, so that a control's removal
  // right after its check takes the stream the check saw though the list
  // moved in between.
  mutable std::vector<Caller> _callers;
  // _lock: the controls whose reading gave way, oldest first.
  mutable std::deque<uint32_t> _forgotten;
  mutable unsigned long long _calls = 0;                  // _lock
  mutable int _depth = 0;                                 // _lock: how often its holder holds it
  // _lock: unlinked, to be shut down when the holder leaves _lock.
  mutable koArray<koObjectPtr<vzMediaReceiver>> _retired;
};
