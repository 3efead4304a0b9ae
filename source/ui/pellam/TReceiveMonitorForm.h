// The receive monitor: twice a second, the receive rate (kbit/s), frame
// rate, dropped packets, dropped frames and packet size of the main and
// sub video, the audio, the sender's pointer and the participants'
// pointers, as the engine counts them. Not modal; its timer runs while it
// is open.
//
// GUI thread only.
#pragma once

#include <QWidget>

#include <array>

class QLabel;
class TMainDataModule;

class TReceiveMonitorForm : public QWidget {
 public:
  static constexpr int kRows = 5;     // ReceiveRate, FrameRate, DropPacket, DropFrame, PacketSize
  static constexpr int kColumns = 5;  // VideoMain, VideoSub, Audio, FocusPointer, Pointer

  // Takes the data module's ReceiveMonitorTimer.
  explicit TReceiveMonitorForm(TMainDataModule& dataModule);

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

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormClose

 private:
  TMainDataModule& _dataModule;
};
