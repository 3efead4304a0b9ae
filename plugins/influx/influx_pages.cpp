/*
 * Builds the filter's property pages on the IvzInflux interface (output media type, frame
 * statistics, rejection list, additional information) and the factory functions for these and the
 * communication page. Each page copies the filter's settings into its fields in onConnect, seeds
 * its widgets from those fields in build, writes widget edits back to the fields and marks the
 * page dirty, then sends the fields to the filter in onApply. onTimer refreshes read-only monitor
 * labels at the period each page passes to FluxPropertyPage. Widgets are kept through QPointer,
 * their Qt parent owning them.
 */
#include "influx_pages.h"

#include <QCheckBox>
#include <algorithm>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flux_com_page.h"
#include "flux_page_widgets.h"
#include "flux_property_page.h"
#include "IvzInflux.h"

using namespace fluxpage;

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

// Appends a row below the grid's last: a caption in column 0, an empty value label in column 1
// and, when unit is given, the unit in column 2; onTimer fills the returned value label.
QLabel* monitorRow(QWidget* page, QGridLayout* grid, const char* labelId, const char* text, const char* id,
                   const char* unit) {
  const int row = grid->rowCount();
  grid->addWidget(label(page, labelId, utf8(text)), row, 0);
  QLabel* value = label(page, id, QString());
  grid->addWidget(value, row, 1);
  if (unit != nullptr) grid->addWidget(new QLabel(utf8(unit), page), row, 2);
  return value;
}

// Output media type: the connect-with-received-type switch and the preset;
// the received type and whether it matches the pin's every 1000 ms.
class MediaPage final : public FluxPropertyPage<IvzInflux> {
 public:
  MediaPage() : FluxPropertyPage(u"出力メディアタイプ設定", 1000) {}

 protected:
  // Reads the switch and all seven preset codes into fields; build and onApply work on these
  // copies only.
  void onConnect() override {
    _filter->getEnableConnectReceiveMediaType(&_connectReceived);
    _filter->getMediaType(&_codes.kind);
    _filter->getVideoFormat(&_codes.videoFormat);
    _filter->getVideoResolution(&_codes.resolution);
    _filter->getAudioFormat(&_codes.audioFormat);
    _filter->getAudioFrequency(&_codes.frequency);
    _filter->getAudioStereo(&_codes.stereo);
    _filter->getAudioBitCount(&_codes.bitCount);
  }

  QWidget* build(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    auto* received = new QCheckBox(utf8("受信したメディアタイプで接続"), page);
    received->setObjectName("1068");
    received->setChecked(_connectReceived);
    grid->addWidget(received, 0, 0, 1, 2);
    // The editor writes into _codes directly and marks the page dirty on each change.
    _editor = std::make_unique<PresetEditor>(page, grid, false, &_codes, [this] { markDirty(); });
    // While the switch is on, the preset cannot be edited; each click of the switch locks or
    // unlocks it again.
    _editor->setLocked(_connectReceived);
    QObject::connect(received, &QCheckBox::clicked, page, [this](bool checked) {
      _connectReceived = checked;
      _editor->setLocked(checked);
      markDirty();
    });
    _status = monitorRow(page, grid, "1049", "受信ステータス", "1050", nullptr);
    _type = monitorRow(page, grid, "1051", "受信したメディアタイプ", "1052", nullptr);
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
  }

  // Sends the switch before the preset codes; each call's result is dropped and the page answers
  // S_OK.
  HRESULT onApply() override {
    _filter->setEnableConnectReceiveMediaType(_connectReceived);
    _filter->setMediaType(_codes.kind);
    _filter->setVideoFormat(_codes.videoFormat);
    _filter->setVideoResolution(_codes.resolution);
    _filter->setAudioFormat(_codes.audioFormat);
    _filter->setAudioFrequency(_codes.frequency);
    _filter->setAudioStereo(_codes.stereo);
    _filter->setAudioBitCount(_codes.bitCount);
    return S_OK;
  }

  void onTimer() override {
    bool matched = true;
    _filter->isMediaTypeMatched(&matched);
    _status->setText(utf8(matched ? "正常" : "受信したメディアタイプと出力ピンのメディアタイプが異なります。"));
    // 1024 bytes, the buffer size the interface asks for.
    char text[1024] = {};
    _filter->getMediaTypeString(text);
    _type->setText(QString::fromUtf8(text));
  }

 private:
  bool _connectReceived = true;
  PresetCodes _codes;
  std::unique_ptr<PresetEditor> _editor;
  QPointer<QLabel> _status, _type;
};

// Frame statistics: the time-stamp mode; receiving statistics every 200 ms.
class FramePage final : public FluxPropertyPage<IvzInflux> {
 public:
  FramePage() : FluxPropertyPage(u"フレーム制御", 200) {}

 protected:
  // Only the time-stamp mode is editable; the rest of the page is monitors.
  void onConnect() override { _filter->getTimeStampMode(&_mode); }

  QWidget* build(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(label(page, "1073", utf8("タイムスタンプ")), 0, 0);
    // The combo index is the mode itself: 0 none, 1 stream time, 2 absolute time, as in
    // TimeStampModeEnum.
    QComboBox* mode = combo(page, "1071",
                            QStringList{utf8("無効にする"), utf8("受信したストリームタイムを使用"),
                                        utf8("受信した絶対時刻を使用")},
                            _mode);
    QObject::connect(mode, &QComboBox::currentIndexChanged, page, [this](int index) {
      _mode = index;
      markDirty();
    });
    grid->addWidget(mode, 0, 1, 1, 2);
    grid->addWidget(label(page, "1021", utf8("モニタ")), 1, 0);
    _streaming = monitorRow(page, grid, "1023", "ストリーミング", "1024", nullptr);
    _clock = monitorRow(page, grid, "1019", "絶対時刻", "1020", "(nsec)");
    _rate = monitorRow(page, grid, "1004", "受信レート", "1005", "(Kbit / sec)");
    _frameRate = monitorRow(page, grid, "1002", "フレームレート", "1003", "(frame / sec)");
    _packetSize = monitorRow(page, grid, "1008", "受信パケットサイズ", "1009", "(byte)");
    _packets = monitorRow(page, grid, "1011", "受信パケット数", "1012", nullptr);
    _frames = monitorRow(page, grid, "1013", "受信フレーム数", "1014", nullptr);
    _dropPackets = monitorRow(page, grid, "1015", "ドロップパケット数", "1016", nullptr);
    _dropFrames = monitorRow(page, grid, "1017", "ドロップフレーム数", "1018", nullptr);
    // The overflow count has no row of its own: it sits in column 2 of the last row, beside the
    // dropped-frame count.
    _overflow = label(page, "1025", QString());
    grid->addWidget(_overflow, grid->rowCount() - 1, 2);
    return page;
  }

  // Unlike the other pages, this returns the filter's answer.
  HRESULT onApply() override { return _filter->setTimeStampMode(_mode); }

  void onTimer() override {
    bool streaming = false;
    LONGLONG clock = 0;
    // v holds, in order, the rate, frame rate, packet size, received packets and frames, dropped
    // packets and frames, and overflowed frames.
    unsigned v[8] = {};
    _filter->isStreaming(&streaming);
    _filter->getAbsoluteTime(&clock);
    _filter->getReceiveRate(&v[0]);
    _filter->getFrameRate(&v[1]);
    _filter->getPacketSize(&v[2]);
    _filter->getNumReceivedPackets(&v[3]);
    _filter->getNumReceivedFrames(&v[4]);
    _filter->getNumDropPackets(&v[5]);
    _filter->getNumDropFrames(&v[6]);
    _filter->getNumOverflowFrames(&v[7]);
    _streaming->setText(utf8(streaming ? "実行中" : "停止中"));
    _clock->setText(QString::number(clock / 10000));
    // Bits per second become Kbit/s through division by 1024, rounded down: 10,240,000 shows
    // 10000.
    _rate->setText(QString::number(v[0] / 1024));
    _frameRate->setText(QString::number(v[1]));
    _packetSize->setText(QString::number(v[2]));
    _packets->setText(QString::number(v[3]));
    _frames->setText(QString::number(v[4]));
    _dropPackets->setText(QString::number(v[5]));
    _dropFrames->setText(QString::number(v[6]));
    _overflow->setText(QString::number(v[7]));
  }

 private:
  int _mode = 0;
  QPointer<QLabel> _streaming, _clock, _rate, _frameRate, _packetSize, _packets, _frames, _dropPackets, _dropFrames,
      _overflow;
};

// Rejection list: senders whose messages the filter skips.
class RejectPage final : public FluxPropertyPage<IvzInflux> {
 public:
  RejectPage() : FluxPropertyPage(u"受信拒否", 1000) {}

 protected:
  // Copies the filter's rejection list; edits change only this copy until onApply.
  void onConnect() override {
    _list.clear();
    unsigned n = 0;
    _filter->getNumRejectionAddress(&n);
    for (unsigned i = 0; i < n; ++i) {
      char address[1024] = {};
      _filter->getRejectionAddress(i, address);
      _list.emplace_back(address);
    }
    _selected = 0;
  }

  QWidget* build(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    _current = monitorRow(page, grid, "1076", "現在受信中のアドレス", "1077", nullptr);
    grid->addWidget(label(page, "1074", utf8("受信拒否リスト")), grid->rowCount(), 0);
    _box = new QListWidget(page);
    _box->setObjectName("1028");
    grid->addWidget(_box, grid->rowCount(), 0, 1, 2);
    auto* add = new QPushButton(utf8("追加"), page);
    add->setObjectName("1030");
    _remove = new QPushButton(utf8("消去"), page);
    _remove->setObjectName("1031");
    const int row = grid->rowCount();
    grid->addWidget(add, row, 0);
    grid->addWidget(_remove, row, 1);
    QObject::connect(add, &QPushButton::clicked, page, [this] {
      const std::string address = _current->text().toStdString();
      // The address shown as the current sender is added unless it is empty or already listed; the
      // page is marked dirty either way.
      if (!address.empty() && std::find(_list.begin(), _list.end(), address) == _list.end()) _list.push_back(address);
      markDirty();
      refill();
    });
    QObject::connect(_remove, &QPushButton::clicked, page, [this] {
      // Removes the selected entry and pulls the selection back onto the list: removing entry 2 of
      // 3 leaves 2 entries and selects entry 1.
      if (_selected < _list.size()) _list.erase(_list.begin() + static_cast<long>(_selected));
      if (_selected >= _list.size() && _selected != 0) _selected = _list.empty() ? 0 : _list.size() - 1;
      markDirty();
      refill();
    });
    QObject::connect(_box, &QListWidget::currentRowChanged, page, [this](int index) {
      // Clearing the box in refill reports row -1; ignoring it keeps _selected across the rebuild.
      if (index >= 0) _selected = static_cast<size_t>(index);
    });
    refill();
    return page;
  }

  // Replaces the filter's list wholesale: everything is removed, then the page's entries are added
  // in order.
  HRESULT onApply() override {
    _filter->removeAllRejectionAddress();
    for (const std::string& a : _list) _filter->addRejectionAddress(a.c_str());
    return S_OK;
  }

  // The sender shown here is the text the add button copies.
  void onTimer() override {
    char address[1024] = {};
    _filter->getSenderAddress(address);
    _current->setText(QString::fromUtf8(address));
  }

 private:
  void refill() {
    _box->clear();
    for (const std::string& a : _list) _box->addItem(QString::fromStdString(a));
    // Reselects the clamped selection and disables removal while the list is empty.
    if (!_list.empty()) _box->setCurrentRow(static_cast<int>(std::min(_selected, _list.size() - 1)));
    _remove->setEnabled(!_list.empty());
  }

  std::vector<std::string> _list;
  size_t _selected = 0;
  QPointer<QLabel> _current;
  QPointer<QListWidget> _box;
  QPointer<QPushButton> _remove;
};

// Additional information: the video position and size (stored by the filter
// for its owner); the last received user data every 500 ms.
class AddInfoPage final : public FluxPropertyPage<IvzInflux> {
 public:
  AddInfoPage() : FluxPropertyPage(u"付加情報", 500) {}

 protected:
  void onConnect() override {
    _filter->getVideoPosition(&_values[0], &_values[1]);
    _filter->getVideoSize(&_values[2], &_values[3]);
  }

  QWidget* build(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(label(page, "1052", utf8("映像の位置（正規化値）")), 0, 0, 1, 2);
    const char* labels[4][2] = {{"1059", "X軸:"}, {"1060", "Y軸:"}, {"1061", "幅:"}, {"1062", "高さ:"}};
    const char* ids[4] = {"1055", "1056", "1057", "1058"};
    for (int i = 0; i < 4; ++i) {
      if (i == 2) grid->addWidget(label(page, "1053", utf8("映像の大きさ（正規化値）")), grid->rowCount(), 0, 1, 2);
      const int row = grid->rowCount();
      grid->addWidget(label(page, labels[i][0], utf8(labels[i][1])), row, 0);
      // Each field starts from its value in three decimals, 0.5 as "0.500".
      auto* edit = new QLineEdit(QString::asprintf("%5.3f", static_cast<double>(_values[i])), page);
      edit->setObjectName(ids[i]);
      QObject::connect(edit, &QLineEdit::textChanged, page, [this, i](const QString& t) {
        // Text that is not a number reads as 0.
        _values[i] = t.toFloat();
        markDirty();
      });
      grid->addWidget(edit, row, 1);
    }
    grid->addWidget(label(page, "1047", utf8("受信ユーザデータ")), grid->rowCount(), 0);
    _user = new QPlainTextEdit(page);
    _user->setObjectName("1048");
    _user->setReadOnly(true);
    grid->addWidget(_user, grid->rowCount(), 0, 1, 2);
    return page;
  }

  HRESULT onApply() override {
    _filter->setVideoPosition(_values[0], _values[1]);
    _filter->setVideoSize(_values[2], _values[3]);
    return S_OK;
  }

  void onTimer() override {
    // One byte more than the 64 the interface asks for, so the text can end after the longest user
    // data: a length of 70 still puts the terminator at byte 64, and QString reads up to the first
    // zero.
    BYTE data[65] = {};
    unsigned length = 0;
    _filter->getUserData(data, &length);
    data[std::min(length, 64u)] = 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data));
    // Set only when the text changed, so an unchanged view is not reset every 500 ms.
    if (_user->toPlainText() != text) _user->setPlainText(text);
  }

 private:
  // Until onConnect runs, the fields hold position 0, 0 and size 1, 1.
  float _values[4] = {0, 0, 1, 1};
  QPointer<QPlainTextEdit> _user;
};

}  // namespace

HRESULT createInfluxComPage(IUnknown* outer, REFIID riid, void** ppv) {
  // Clears the out-pointer first and refuses aggregation before creating the communication page
  // with its title and failure text; the other pages go straight to createInstance.
  if (ppv != nullptr) *ppv = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return platform::com::newObject<FluxComPage<IvzInflux>>(riid, ppv, u"通信設定", "失敗");
}
HRESULT createInfluxMediaPage(IUnknown* outer, REFIID riid, void** ppv) {
  return platform::com::createInstance<MediaPage>(outer, riid, ppv);
}
HRESULT createInfluxFramePage(IUnknown* outer, REFIID riid, void** ppv) {
  return platform::com::createInstance<FramePage>(outer, riid, ppv);
}
HRESULT createInfluxRejectPage(IUnknown* outer, REFIID riid, void** ppv) {
  return platform::com::createInstance<RejectPage>(outer, riid, ppv);
}
HRESULT createInfluxAddInfoPage(IUnknown* outer, REFIID riid, void** ppv) {
  return platform::com::createInstance<AddInfoPage>(outer, riid, ppv);
}
