// The receive monitor: twice a second, the receive rate (kbit/s), frame
// rate, dropped packets, dropped frames and packet size of the main and
// sub video, the audio, the sender's pointer and the participants'
// pointers, as the engine counts them. Not modal; its timer runs while it
// is open. Pellamdesk asks the engine off the GUI thread (Tick); a turn
// that finds the last one still waiting says "Engine busy" in the main
// window's status bar. Pellampanel asks on the GUI thread for a limited
// time per turn, the next going on where it stopped (TickWalk); figures
// not asked or not answered show their last values, and all show 0 once
// the engine is gone.
//
// GUI thread only (the engine's figures asked on Tick's thread).
#pragma once

#include <QWidget>

#include <array>

#include "engine_tick.h"
#include "tick_walk.h"

class QLabel;
class TMainDataModule;

class TReceiveMonitorForm : public QWidget {
 public:
  static constexpr int kRows = 5;     // ReceiveRate, FrameRate, DropPacket, DropFrame, PacketSize
  static constexpr int kColumns = 5;  // VideoMain, VideoSub, Audio, FocusPointer, Pointer

  // Takes the data module's ReceiveMonitorTimer.
  explicit TReceiveMonitorForm(TMainDataModule& dataModule);
  // Waits for a query still asking (it writes the figures kept here).
  ~TReceiveMonitorForm() override;

  // The data module's ReceiveMonitorTimer: every figure, column by column.
  void ReceiveMonitorTimerTimer();
  // The receive rate in bits per second as the monitor shows it ("%5.3f" kbit/s).
  static QString RateText(int bitsPerSecond);

  QLabel* ReceiveRateLabel;
  QLabel* FrameRateLabel;
  QLabel* DropPacketLabel;
  QLabel* DropFrameLabel;
  QLabel* PacketSizeLabel;
  QLabel* ReceiveRateVideoMainLabel;  // the column headings
  QLabel* ReceiveRateVideoSubLabel;
  QLabel* ReceiveRateAudioLabel;
  QLabel* ReceiveRateFocusPointerLabel;
  QLabel* ReceiveRatePointerLabel;
  // [row][column]: ReceiveRateVideoMainValue ... PacketSizePointerValue.
  std::array<std::array<QLabel*, kColumns>, kRows> Values;
  // Where the timer asks the engine.
  EngineTick Tick;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormClose

 private:
  TMainDataModule& _dataModule;
  // The figures last asked and where the next turn goes on, column by
  // column; Tick's query only.
  std::array<std::array<int, kColumns>, kRows> _figures{};
  platform::gui::TickWalk _walk;
};
