// Orrin: the sender engine object. It owns the presenting machine's filter
// graph (one layout per focus display, direct video and DV interleaved
// mode), the status record it announces to the receivers, the multicast
// detectors and the two encoder priority lists, and implements the 117
// operations of OrrinIf for the host (flat entries) and for remote controls
// (through the skeleton).
//
// Threads and the lock: three threads enter the engine: the host's thread
// (flat entries), the skeleton's channel thread (remote operations) and the
// graph manager's media-event thread (a played clip reached its end); and
// the remote freeze watch's thread, once a remote caller's freeze outlived
// its limit (remote_freeze.h), stopped at shutdown without the lock. Every
// entry takes the one re-entrant engine lock `_lock` for its whole run, so
// no two of them ever overlap, and a rebuild runs on one thread at a time.
// The entrants take no lock of their own around it (the operations do).
// The lock is never held while the graph runs, stops or starts (a stop
// waits for the streaming threads, which may be pacing a frame out): the
// thread that changes the graph's state marks the graph busy and leaves the
// lock meanwhile, so queries, setters and the host's timers go on; an
// entrant that must touch the graph while it is busy waits for it without
// the lock, at most kGraphWait, and else records the failure. Shutdown
// sets `_stopping` and then waits for another thread's state change however
// long it takes, so no thread comes back from one to a graph that is gone;
// every later entrant leaves the graph alone. Nor is the
// lock held while the graph manager shuts down (that joins the event
// thread, which may be waiting for the lock), so a late graph event does
// nothing.
// UI callbacks ("ResizeForm") are raised on the working thread with the
// lock held: the host must not block in them (it posts to its own thread).
//
// Text results (const koString&) refer to a copy kept per calling thread,
// valid until that thread asks again; the two fixed texts are constants.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Heralda.h"
#include "OrrinIf.h"
#include "koArray.h"
#include "engine_lock.h"
#include "remote_freeze.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "koString.h"
#include "left_groups.h"
#include "orrin_types.h"

class HeraldaSender;
namespace engine_settings {
struct Setting;
}
namespace orrin {
class SettingsFileReader;
}
class vzAsyncReaderFilter;
class vzAudioRenderFilter;
class vzCaptureFilter;
class vzCursorpinFilter;
class vzDVSplitterFilter;
class vzDigitalClockFilter;
class vzDrawFrameFilter;
class vzFilter;
class vzGraphManager;
class vzInfPinTeeFilter;
class vzInfluxFilter;
class vzLoudmeterFilter;
class vzMulticastDetectors;
class vzNamePriorityList;
class vzOutfluxFilter;
class vzReshaperFilter;
class vzSmartTeeFilter;
class vzSoundmergeFilter;
class vzStillPictureFilter;
class vzVideoExtractFilter;
class vzVideoRenderFilter;

class ORRIN_API Orrin : public koObject, public OrrinIf {
  KO_CLASS_INFO(Orrin, koObject)

 public:
  using FilterList = koArray<koObjectPtr<vzFilter>>;

  // Fixed texts of the name getters.
  static const koString kIndexOutOfBounds;  // "#Index out-of-bounds#"
  static const koString kNotUse;            // "<Not Use>", the empty first encoder entry

  // `remoteFreezeLimit`: how long a freeze a remote caller started lasts at
  // most (remote_freeze.h); tests shorten it.
  explicit Orrin(std::chrono::milliseconds remoteFreezeLimit = engines::kRemoteFreezeLimit);
  Orrin(const Orrin&) = delete;
  Orrin& operator=(const Orrin&) = delete;

  // Starts COM, the graph manager, the status sender, the detectors and the
  // filters, reads the registry values and builds and starts the graph.
  // False when COM, the graph manager or a required filter is missing; a
  // failed graph build is no failure (see getValid and getErrorMessage).
  // With a settings file, its values follow the registry's before the first
  // build and announcement, so nothing leaves on a group the file does not
  // name; `settingsRead` takes what readIniFile would answer for it. A UI
  // callback registered before is kept and hears what the file's read
  // refuses.
  bool initialize(HWND owner, const koString& settingsFile = koString(), bool* settingsRead = nullptr);
  // Stops and tears down the graph, writes the registry values and the
  // priority files, releases everything; always true. The skeleton must be
  // closed and gone before (no remote call in flight).
  bool shutdown();

  bool setUICallbackFunction(UICallbackFunction function, void* user);
  // The settings file, section "Sender": written from the operations, read
  // back through them in one frozen span (one build, one announcement).
  // Writing answers false when any key could not be written; reading false
  // only when the path names no readable regular file. Values that cannot
  // be used are reported (koNotify) and change nothing.
  bool writeIniFile(const koString& path);
  bool readIniFile(const koString& path);
  // Announces the status record once.
  void sendStatus();
  // The quit flag a remote `quit` sets.
  bool checkQuit() const;
  // Whether the graph runs now (it stays stopped after a failed build).
  bool isGraphRunning() const;
  // Whether the engine is frozen (tests).
  bool isFrozen() const;
  // Tests: runs in every graph state change right after the graph's own
  // start (`run`) or stop, without the lock, the graph still marked busy.
  void setGraphStateHook(std::function<void(bool run)> hook);

  // OrrinIf.
  bool getValid() const override;
  void getErrorMessage(int& count, int& category, koString& text) const override;
  void setStart(bool start) override;
  bool getStart() const override;
  void setVideoTransmissionOn(bool value) override;
  bool getVideoTransmissionOn() const override;
  void setAudioTransmissionOn(bool value) override;
  bool getAudioTransmissionOn() const override;
  void setFocusTransmissionOn(bool value) override;
  bool getFocusTransmissionOn() const override;
  void setAddress(const koString& address) override;
  const koString& getAddress() const override;
  void setTimeToLive(unsigned long timeToLive) override;
  unsigned long getTimeToLive() const override;
  void setTransmissionCount(unsigned value) override;
  unsigned getTransmissionCount() const override;
  void setPacketSize(unsigned value) override;
  unsigned getPacketSize() const override;
  koString createIPv4Address() override;
  koString createIPv6Address() override;
  void setVideoSenderMainMaxTransmissionRate(int value) override;
  int getVideoSenderMainMaxTransmissionRate() const override;
  int getVideoSenderMainTransmissionRate() const override;
  int getVideoSenderMainFrameRate() const override;
  void setVideoSenderSubMaxTransmissionRate(int value) override;
  int getVideoSenderSubMaxTransmissionRate() const override;
  int getVideoSenderSubTransmissionRate() const override;
  int getVideoSenderSubFrameRate() const override;
  void setAudioSenderMaxTransmissionRate(int value) override;
  int getAudioSenderMaxTransmissionRate() const override;
  int getAudioSenderTransmissionRate() const override;
  int getAudioSenderFrameRate() const override;
  void setPointerSenderMaxTransmissionRate(int value) override;
  int getPointerSenderMaxTransmissionRate() const override;
  int getPointerSenderTransmissionRate() const override;
  int getPointerSenderFrameRate() const override;
  void setStatusSenderMaxTransmissionRate(int value) override;
  int getStatusSenderMaxTransmissionRate() const override;
  bool addMulticastDetector(const koString& address) override;
  bool removeMulticastDetector(const koString& address) override;
  bool wasDetectedMulticast(const koString& address) override;
  int getNumVideoSources() const override;
  void setVideoSource(int value) override;
  int getVideoSource() const override;
  const koString& getVideoSourceFriendlyName(int index) override;
  int getNumAudioSources() const override;
  void setAudioSource(int value) override;
  int getAudioSource() const override;
  const koString& getAudioSourceFriendlyName(int index) override;
  int getNumVideoSourcePropertyPages() const override;
  const koString& getVideoSourcePropertyPageName(int index) override;
  void showVideoSourcePropertyPage(HWND owner, int index) override;
  int getNumAudioSourcePropertyPages() const override;
  const koString& getAudioSourcePropertyPageName(int index) override;
  void showAudioSourcePropertyPage(HWND owner, int index) override;
  bool isPlayVideoClip() const override;
  bool playVideoClip(const koString& file) override;
  bool isPlaySoundFile() const override;
  bool playSoundFile(const koString& file) override;
  int getNumVideoEncoder() const override;
  void setVideoEncoder(int value) override;
  int getVideoEncoder() const override;
  const koString& getVideoEncoderFriendlyName(int index) const override;
  int getVideoEncoderPriority(int index) const override;
  int getNumAudioEncoder() const override;
  void setAudioEncoder(int value) override;
  int getAudioEncoder() const override;
  const koString& getAudioEncoderFriendlyName(int index) const override;
  int getAudioEncoderPriority(int index) const override;
  void setFocusDisplay(int value) override;
  int getFocusDisplay() const override;
  void setFocusFrameVisible(bool value) override;
  bool getFocusFrameVisible() const override;
  void setVideoResolution(int value) override;
  int getVideoResolution() const override;
  void setPartialZoomSourceVideoResolution(int value) override;
  int getPartialZoomSourceVideoResolution() const override;
  void setPartialZoomOutputVideoResolution(int value) override;
  int getPartialZoomOutputVideoResolution() const override;
  void setBulgelensOutputVideoResolution(int value) override;
  int getBulgelensOutputVideoResolution() const override;
  void setBulgelensMaskType(int value) override;
  int getBulgelensMaskType() const override;
  void setBulgelensMaskSize(int width, int height) override;
  void getBulgelensMaskSize(int& width, int& height) const override;
  void setImageCompoundBaseVideoResolution(int value) override;
  int getImageCompoundBaseVideoResolution() const override;
  void setImageCompoundAdditionalVideoResolution(int value) override;
  int getImageCompoundAdditionalVideoResolution() const override;
  void setImageCompoundMaskType(int value) override;
  int getImageCompoundMaskType() const override;
  void setImageCompoundBlendingType(int value) override;
  int getImageCompoundBlendingType() const override;
  void setFocusCoordinate(int value) override;
  int getFocusCoordinate() const override;
  void computeFocusRegion() override;
  void setDirectVideoModeOn(bool value) override;
  bool getDirectVideoModeOn() const override;
  void setDVInterleavedModeOn(bool value) override;
  bool getDVInterleavedModeOn() const override;
  bool isValidDVInterleavedMode() const override;
  void setCaptionOn(bool value) override;
  bool getCaptionOn() const override;
  void setCaption(const koString& caption) override;
  const koString& getCaption() const override;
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
  ~Orrin() override;

 private:
  engines::EngineLock::Guard lock() const { return _lock.hold(); }
  // Leaves the lock as deep as this thread holds it, runs `work`, enters it
  // again as deep.
  template <typename Work>
  void withoutLock(Work&& work) const {
    _lock.without(work);
  }
  // With the lock held: waits (without it) until no other thread changes
  // the graph's state; false, with the failure recorded, after kGraphWait;
  // false too once the engine stops (the graph is gone or going).
  bool awaitGraph();
  // Runs or stops the graph without the lock, the graph marked busy.
  void changeGraphState(bool run);
  // The remote freeze watch's thread: a remote caller's thaw never came.
  void endRemoteFreeze();

  // Lifecycle (Orrin.cpp).
  // Stops and tears down a started graph, ends the announcer, the remote
  // freeze watch and the event thread and releases the filters; with `save`
  // the registry values and priority files are written first. False when
  // nothing was started (or it was stopped before).
  bool stop(bool save);
  void resetStatus();
  void showMessage(const char* text) const;
  // Hands the status record to the announcer thread, which sends the latest
  // one it holds (at a low status rate a record takes seconds to leave); the
  // groups the sender left lately hear it too, a few times a second, from
  // the farewell thread.
  void announce();
  void announcerLoop();
  void farewellLoop();
  void stopAnnouncer();
  void joinAnnouncer();
  // Changes the status sender without the engine lock: a record being paced
  // out is cut short first, the announcer kept out meanwhile.
  void changeStatusSender(const std::function<void(HeraldaSender&)>& change);
  // The same for a setting of the channel, which the farewells on the groups
  // left follow too.
  void changeStatusChannel(const std::function<void(HeraldaSender&)>& change);
  // Runs `change` on each of the media senders without the engine lock, one
  // caller at a time. None of their setters waits for a message being paced
  // out (a new group, port or time to live cuts it short).
  void changeSenders(std::initializer_list<vzOutfluxFilter*> senders,
                     const std::function<void(vzOutfluxFilter&)>& change);
  void changeMediaSenders(const std::function<void(vzOutfluxFilter&)>& change);
  // A media stream's highest rate and its figures (orrin_operations.cpp).
  using SenderPtr = koObjectPtr<vzOutfluxFilter>;
  enum class SenderFigure { MaxRate, Rate, FrameRate };
  void setSenderMaxRate(const SenderPtr& sender, const engine_settings::Setting& row, int value);
  int senderFigure(const SenderPtr& sender, SenderFigure figure) const;

  // Filter set (orrin_filter_set.cpp).
  bool createFilters();
  void configureFilters();
  void releaseFilters();
  void writeCaptionUserData();

  // Graph layouts and rebuild (orrin_graph.cpp).
  bool buildGraph();
  void tearDownGraph();
  bool buildDVInterleavedGraph();
  bool buildDirectVideoGraph();
  bool buildNoneGraph();
  bool buildPartialZoomGraph();
  bool buildBulgelensGraph();
  bool buildImageCompoundGraph();
  bool buildAudioGraph();
  bool buildClipAudioGraph();
  bool buildSourceChain(int focusDisplay);
  bool connectCaptureDevice(vzCaptureFilter* device, const vzFilter* target, bool indirect, int teeCategory,
                            const char* teeText);
  bool connectMainEncoder(const vzFilter* from, const char* fromText);
  bool connectLocalView(const vzDrawFrameFilter* frame, unsigned teePin, const char* frameName);
  bool connectPointerSender();
  bool videoIndexesInRange(bool withEncoder);
  // Stop and tear down unless frozen; build and start or stop unless frozen.
  // False (nothing stopped) when the graph stayed busy.
  bool stopForChange();
  void rebuildAfterChange();
  // Builds the graph, notes the blended display's main resolution it makes,
  // and runs it when built and started. A video encoder that does not take
  // the picture gives way to the one the last good build had.
  void buildAndRun();
  void noteMainResolution();
  // The rebuild rule for one setting; false when the value was unchanged.
  template <typename T>
  bool changeGraphSetting(T& field, T value);
  bool recordFailure(int category, const char* text);
  // A video encoder that did not take its input: recorded as its step's failure.
  bool refuseVideoEncoder(const char* text);
  static void graphEventProc(int kind, void* param1, void* param2, void* user);
  static void filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user);
  void onGraphEvent(int kind, void* param1, void* param2);
  void onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count);

  // Operations (orrin_operations.cpp).
  bool isRemoteCall() const;
  bool onGuiThread() const;
  vzFilter* videoSource() const;
  vzFilter* audioSource() const;
  void selectSource(int& field, int value, int count);
  void showSourcePage(vzFilter* source, HWND owner, int page, bool announceMainResolution);
  bool changeFilterResolution(int current, int value);
  static koObjectPtr<vzAsyncReaderFilter> openFile(const koString& file);

  // Settings (orrin_settings.cpp).
  void loadRegistry();
  void saveRegistry();
  // Before the first build: setters only store, and nothing is announced.
  void beforeFirstBuild(const std::function<void()>& apply);
  bool readStartSettings(const koString& path);
  // A file's section applied through the setters, the engine's own three
  // keys after them; false when a value was refused.
  bool applySettingsFile(const orrin::SettingsFileReader& file);

  engines::EngineLock _lock;           // the engine lock (re-entrant, counted); see the head of this file
  std::atomic<bool> _stopping{false};  // set under _lock before shutdown releases it
  std::mutex _senderSettings;          // taken without _lock: changes of the media senders
  std::mutex _statusSending;           // taken without _lock: the announcer's send, changes of the status sender
  std::mutex _farewellSending;         // taken without _lock, after _statusSending: the farewells' sends
  std::mutex _announceMutex;           // a leaf (after either): the record to announce, the groups left
  std::condition_variable _announceWake;
  std::condition_variable _farewellWake;
  std::optional<Heralda> _announceNext;  // guarded by _announceMutex
  bool _announcerStop = false;           // guarded by _announceMutex
  orrin::LeftGroups _leftGroups;         // guarded by _announceMutex
  Heralda _farewell;                     // guarded by _announceMutex: what the groups left hear
  std::thread _announcer;
  std::thread _farewells;
  std::thread::id _guiThread;          // the thread that may show property pages
  engines::RemoteFreeze _remoteFreeze;  // armed while a remote caller's freeze holds; stopped without _lock

  HWND _ownerWindow = 0;
  koObjectPtr<vzGraphManager> _graphManager;
  koObjectPtr<HeraldaSender> _statusSender;
  // Tells the groups left lately where the sender went, each in turn; its
  // transmission stays on while a frozen span holds the other's off.
  koObjectPtr<HeraldaSender> _farewellSender;
  Heralda _status;
  koObjectPtr<vzMulticastDetectors> _detectors;
  koObjectPtr<vzNamePriorityList> _videoEncoderPriorities;
  koObjectPtr<vzNamePriorityList> _audioEncoderPriorities;
  bool _valid = false;
  bool _start = true;
  int _errorCount = 0;
  int _errorCategory = 0;
  koString _errorMessage;
  bool _videoEncoderRefused = false;  // the last build failed at a video encoder's input
  int _sendingVideoEncoder = -1;      // the video encoder of the last build that held; -1 none yet
  bool _frozen = false;
  bool _onAir = false;  // the start has ended: receivers may know the sender on its group
  std::atomic<bool> _quit{false};  // read by the host's poll without the lock
  UICallbackFunction _uiCallback = nullptr;
  void* _uiCallbackUserData = nullptr;
  std::function<void(bool)> _graphStateHook;  // see setGraphStateHook
  int _videoSource = 0;
  int _audioSource = 0;
  bool _playVideoClip = false;
  bool _playSoundFile = false;
  int _videoEncoder = 0;
  int _audioEncoder = 0;
  int _focusDisplay = 0;
  bool _focusFrameVisible = true;
  int _focusCoordinate = 1;
  bool _directVideoModeOn = false;
  bool _dvInterleavedModeOn = false;
  bool _captionOn = true;
  koString _caption;
  int _videoWindowPolicy = 1;
  bool _keepVideoAspect = true;
  bool _fitWindowToVideo = false;
  FilterList _videoSources;
  FilterList _audioSources;
  FilterList _videoEncodersMain;
  FilterList _videoEncodersSub;
  FilterList _audioEncoders;

  // The 25 named filters, in the order they are made.
  koObjectPtr<vzVideoRenderFilter> _videoRender;
  koObjectPtr<vzAudioRenderFilter> _audioRender;
  koObjectPtr<vzOutfluxFilter> _videoSenderMain;
  koObjectPtr<vzOutfluxFilter> _videoSenderSub;
  koObjectPtr<vzOutfluxFilter> _audioSender;
  koObjectPtr<vzOutfluxFilter> _pointerSender;
  koObjectPtr<vzInfluxFilter> _pointerReceiver1;
  koObjectPtr<vzInfluxFilter> _pointerReceiver2;
  koObjectPtr<vzReshaperFilter> _reshaperMain;
  koObjectPtr<vzReshaperFilter> _reshaperSub;
  koObjectPtr<vzVideoExtractFilter> _videoExtract1;
  koObjectPtr<vzVideoExtractFilter> _videoExtract2;
  koObjectPtr<vzCursorpinFilter> _cursorpin;
  koObjectPtr<vzDrawFrameFilter> _drawFrame1;
  koObjectPtr<vzDrawFrameFilter> _drawFrame2;
  koObjectPtr<vzDrawFrameFilter> _drawFrame3;
  koObjectPtr<vzStillPictureFilter> _stillPicture;
  koObjectPtr<vzDigitalClockFilter> _digitalClock;
  koObjectPtr<vzDVSplitterFilter> _dvSplitter;
  koObjectPtr<vzLoudmeterFilter> _loudmeter;
  koObjectPtr<vzSoundmergeFilter> _soundmerge;
  koObjectPtr<vzAsyncReaderFilter> _asyncReader;
  koObjectPtr<vzSmartTeeFilter> _smartTee;
  koObjectPtr<vzInfPinTeeFilter> _videoTee;
  koObjectPtr<vzInfPinTeeFilter> _audioTee;
};
