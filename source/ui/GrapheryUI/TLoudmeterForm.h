// The volume window: two vertical level bars (left and right, -30 dB to
// 0 dB) and a scrolling graph of both levels over a chosen display time.
// It knows no engine: the program binds OnGetVolume, which asks its engine
// for the levels over the evaluation time the window wants.
//
// While shown, a TLoudmeterTimer paces the window; each tick calls the
// level getter, adds a point to both graphs, repaints the graph every
// redraw-divider-th tick and moves the bars. Hidden or paused, no tick
// runs and the engine is not called.
//
// GUI thread only: the timer is a window timer, so the level getter's
// calls never overlap the program's other calls into its engine.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class TGraphWindow;
class vzLanguage;

// The pacing of the volume window: a single-shot window timer re-armed
// after each tick, so ticks never overlap and the time between them is the
// period plus the tick's own duration. The first tick comes 10 ms plus a
// period after the start; none runs while paused, nor after stop().
class TLoudmeterTimer : public QObject {
 public:
  TLoudmeterTimer(QObject* owner, std::function<void()> onTimer, bool paused, int periodMs);
  bool GetPaused() const { return _paused; }
  void SetPaused(bool paused);
  // Read afresh when the timer is next armed.
  int GetPeriod() const { return _period; }
  void SetPeriod(int ms) { _period = ms; }
  // No tick from now on (also not the one being run, when it re-arms).
  void stop();
  bool IsArmed() const { return _timer.isActive(); }

 private:
  void pass();

  QTimer _timer;
  std::function<void()> _onTimer;
  bool _paused;
  bool _stopped = false;
  int _period;
};

class TLoudmeterForm : public QWidget {
 public:
  // Fills levels[0] (left) and levels[1] (right) in hundredths of a
  // decibel (kSilence for silence), measured over `evaluationTimeMs`.
  using VolumeGetter = std::function<void(int* levels, int evaluationTimeMs)>;
  static constexpr int kSilence = -10000;

  struct DisplayTime {
    int seconds;
    int periodMs;
    int evaluationTimeMs;
    int step;
    int redrawDivider;
  };
  // Indexed by the display-time index: 60, 20, 10, 5, 2 and 1 seconds.
  static const DisplayTime kDisplayTimes[6];

  explicit TLoudmeterForm(QWidget* owner = nullptr);
  ~TLoudmeterForm() override;

  VolumeGetter OnGetVolume;

  int GetDisplayTimeIndex() const { return _displayTimeIndex; }
  // 0 to 5; another value is ignored.
  void SetDisplayTimeIndex(int index);

  // Selects the display-time entry of the current index (after the
  // language object refills the list).
  void UpdateDisplayTimeComboBox();
  // Period, evaluation time, graph step and redraw divider of the current
  // display time; clears both graphs.
  void ApplyDisplayTime();
  // One tick of the timer.
  void TimerTick();

  int GetEvaluationTime() const { return _evaluationTime; }
  int GetRedrawDivider() const { return _redrawDivider; }
  // The pacing timer while shown, else null.
  const TLoudmeterTimer* GetTimer() const { return _timer; }

  // The window's texts (keys "vif..."), the display-time list included.
  static void addTexts(vzLanguage& language, TLoudmeterForm* form);

  QLabel* DisplayTimeLabel;
  QComboBox* DisplayTimeComboBox;
  QLabel* LeftLabel;
  QLabel* RightLabel;
  QProgressBar* LeftLoudmeter;
  QProgressBar* RightLoudmeter;
  QCheckBox* DisplayPauseCheckBox;
  TGraphWindow* GraphWindow;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DisplayTimeComboBoxChange(int index);
  void DisplayPauseCheckBoxClick(bool checked);
  // The display-time label whole, its list beside it wide enough for every
  // entry, both where the design has them unless the texts need more room.
  void PlaceDisplayTime();

  QPointer<TLoudmeterTimer> _timer;  // child; present only while shown
  int _displayTimeIndex = 3;
  int _evaluationTime = 0;
  int _redrawDivider = 1;
};
