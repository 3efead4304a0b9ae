/*
 * Builds the Qt property pages that edit an IvzOutflux filter, plus the factory functions that
 * create them. Each page derives from FluxPropertyPage<IvzOutflux>: onConnect copies the filter's
 * current settings into page fields, build creates widgets from those fields and calls markDirty
 * on each edit, and onApply writes the fields back through the interface's setters. The second
 * base-constructor argument is 0 for every page except FramePage, which passes 200 and overrides
 * onTimer to refresh its statistic labels. The communication page is a FluxComPage created
 * directly, while the other three go through platform::com::createInstance.
 */
#include "outflux_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>
#include <memory>

#include "MediaSampleMessage.h"
#include "flux_com_page.h"
#include "flux_page_widgets.h"
#include "flux_property_page.h"
#include "IvzOutflux.h"

using namespace fluxpage;

namespace {

// Labels here are UTF-8 byte strings, so they are decoded explicitly.
QString utf8(const char* text) { return QString::fromUtf8(text); }

// Input media type: the accepted preset.
class MediaPage final : public FluxPropertyPage<IvzOutflux> {
 public:
  MediaPage() : FluxPropertyPage(u"入力メディアタイプ設定", 0) {}

 protected:
  // Reads all seven codes of the accepted preset into _codes, which build hands to the editor by
  // pointer.
  void onConnect() override {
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
    // The editor writes straight into _codes, so onApply needs no widget reads; its callback only
    // marks the page dirty.
    _editor = std::make_unique<PresetEditor>(page, grid, true, &_codes, [this] { markDirty(); });
    // An empty stretch row after the last used row keeps the editor's rows at the top of the page.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
  }

  // Setter results are ignored and the page always reports S_OK.
  HRESULT onApply() override {
    _filter->setMediaType(_codes.kind);
    _filter->setVideoFormat(_codes.videoFormat);
    _filter->setVideoResolution(_codes.resolution);
    _filter->setAudioFormat(_codes.audioFormat);
    _filter->setAudioFrequency(_codes.frequency);
    _filter->setAudioStereo(_codes.stereo);
    _filter->setAudioBitCount(_codes.bitCount);
    return S_OK;
  }

 private:
  PresetCodes _codes;
  std::unique_ptr<PresetEditor> _editor;
};

// Frame control: pause switch, packet size, rate, repetitions, rate-control
// system settings; sending statistics every 200 ms.
class FramePage final : public FluxPropertyPage<IvzOutflux> {
 public:
  FramePage() : FluxPropertyPage(u"フレーム制御", 200) {}

 protected:
  // Converts the filter's units into the page's: the transmission switch becomes the inverted
  // pause box, and rate and buffer size are divided by 1024 by shifting, truncating (a rate of
  // 1,048,576 shows 1024; 1500 shows 1).
  void onConnect() override {
    // Starts as true, so a getter that leaves the value untouched shows the pause box unchecked.
    bool on = true;
    _filter->getEnableTransmission(&on);
    _pause = !on;
    _filter->getMaximumPacketSize(&_packetSize);
    unsigned rate = 0, buffer = 0;
    _filter->getMaximumTransmissionRate(&rate);
    _rateK = rate >> 10;
    _filter->getTransmissionCount(&_count);
    _filter->getSystemBufferSize(&buffer);
    _bufferK = buffer >> 10;
    _filter->getClockMinimumInterval(&_interval);
  }

  QWidget* build(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    auto* pause = new QCheckBox(utf8("送信の一時停止"), page);
    pause->setObjectName("1032");
    pause->setChecked(_pause);
    QObject::connect(pause, &QCheckBox::clicked, page, [this](bool checked) {
      _pause = checked;
      markDirty();
    });
    grid->addWidget(pause, 0, 0, 1, 3);
    int row = 1;
    // Each call adds a label, an edit limited to 0..high and an optional unit label on one row,
    // then advances row; edits only mark dirty, and their text is parsed in onApply.
    const auto number = [&](const char* labelId, const char* text, const char* id, long long value, long long high,
                            const char* unitId, const char* unit) {
      grid->addWidget(label(page, labelId, utf8(text)), row, 0);
      QLineEdit* e = numberEdit(page, id, value, 0, high);
      QObject::connect(e, &QLineEdit::textChanged, page, [this] { markDirty(); });
      grid->addWidget(e, row, 1);
      if (unitId != nullptr) grid->addWidget(label(page, unitId, utf8(unit)), row, 2);
      ++row;
      return e;
    };
    _packetEdit = number("1010", "パケットサイズ", "1009", _packetSize, 0xFFFFFFFF, "1015", "(byte)");
    // The cap of 0x3FFFFF keeps the multiplication by 1024 in onApply within 32 bits: 0x3FFFFF ×
    // 1024 = 0xFFFFFC00.
    _rateEdit = number("1012", "最大送信レート", "1011", _rateK, 0x3FFFFF, "1006", "(Kbit / sec)");
    _countEdit = number("1013", "リピート送信回数", "1014", _count, 0xFFFFFFFF, nullptr, nullptr);
    grid->addWidget(label(page, "1023", utf8("システム")), row++, 0);
    _bufferEdit = number("1016", "システムバッファサイズ", "1017", _bufferK, 0x3FFFFF, "1020", "(kbit)");
    grid->addWidget(label(page, "1018", utf8("クロック最小間隔")), row, 0);
    // Unlike the numeric edits, this one updates _interval on every keystroke; toFloat yields 0
    // for text it cannot parse.
    _intervalEdit = new QLineEdit(QString::asprintf("%5.5f", _interval), page);
    _intervalEdit->setObjectName("1019");
    QObject::connect(_intervalEdit, &QLineEdit::textChanged, page, [this](const QString& t) {
      _interval = t.toFloat();
      markDirty();
    });
    grid->addWidget(_intervalEdit, row, 1);
    grid->addWidget(label(page, "1021", utf8("(sec)")), row++, 2);
    auto* measure = new QPushButton(utf8("取得"), page);
    measure->setObjectName("1022");
    // Measuring refills the interval edit, whose textChanged handler then updates _interval and
    // marks the page dirty.
    QObject::connect(measure, &QPushButton::clicked, page, [this] { measureInterval(); });
    grid->addWidget(measure, row++, 1);
    grid->addWidget(label(page, "1024", utf8("モニタ")), row++, 0);
    // Value labels start empty and are first filled by onTimer.
    const auto monitor = [&](const char* labelId, const char* text, const char* id, const char* unit) {
      grid->addWidget(label(page, labelId, utf8(text)), row, 0);
      QLabel* value = label(page, id, QString());
      grid->addWidget(value, row, 1);
      if (unit != nullptr) grid->addWidget(new QLabel(utf8(unit), page), row, 2);
      ++row;
      return value;
    };
    _clock = monitor("1029", "絶対時刻", "1030", "(nsec)");
    _rate = monitor("1004", "送信レート", "1005", "(Kbit / sec)");
    _frameRate = monitor("1002", "フレームレート", "1003", "(frame / sec)");
    _packets = monitor("1026", "送信パケット数", "1027", nullptr);
    _frames = monitor("1025", "送信フレーム数", "1028", nullptr);
    return page;
  }

  // Starts from the stored fields so that, before build has made the edits, the values read in
  // onConnect pass through unchanged; build creates all four edits together, so checking
  // _packetEdit covers them.
  HRESULT onApply() override {
    long long packet = _packetSize, rate = _rateK, count = _count, buffer = _bufferK;
    // Any unparsable edit returns E_INVALIDARG before a single setter is called, leaving the
    // filter untouched.
    if (_packetEdit != nullptr && (!numberOf(_packetEdit, &packet) || !numberOf(_rateEdit, &rate) ||
                                   !numberOf(_countEdit, &count) || !numberOf(_bufferEdit, &buffer)))
      return E_INVALIDARG;
    _packetSize = static_cast<unsigned>(packet);
    _rateK = static_cast<unsigned>(rate);
    _count = static_cast<unsigned>(count);
    _bufferK = static_cast<unsigned>(buffer);
    // The pause box is inverted back into the transmission switch.
    _filter->setEnableTransmission(!_pause);
    _filter->setMaximumPacketSize(_packetSize);
    // Converts Kbit back to the filter's unit: 1024 becomes 1,048,576.
    _filter->setMaximumTransmissionRate(_rateK * 1024);
    _filter->setTransmissionCount(_count);
    _filter->setSystemBufferSize(_bufferK * 1024);
    _filter->setClockMinimumInterval(_interval);
    return S_OK;
  }

  // Polls five statistics each timer tick; the clock is divided by 10000 and the rate by 1024
  // before display, so a rate of 2,048,000 shows 2000.
  void onTimer() override {
    LONGLONG clock = 0;
    unsigned rate = 0, frameRate = 0, packets = 0, frames = 0;
    _filter->getAbsoluteTime(&clock);
    _filter->getTransmissionRate(&rate);
    _filter->getFrameRate(&frameRate);
    _filter->getNumSentPackets(&packets);
    _filter->getNumSentFrames(&frames);
    _clock->setText(QString::number(clock / 10000));
    _rate->setText(QString::number(rate / 1024));
    _frameRate->setText(QString::number(frameRate));
    _packets->setText(QString::number(packets));
    _frames->setText(QString::number(frames));
  }

 private:
  // Measures a new interval and shows it; the filter keeps its old one until Apply.
  void measureInterval() {
    float old = 0, measured = 0;
    _filter->getClockMinimumInterval(&old);
    // Calibration replaces the filter's interval, so it is read right after and the old value is
    // restored below; Apply later commits the measured value from the edit.
    _filter->measureClockMinimumInterval();
    _filter->getClockMinimumInterval(&measured);
    _intervalEdit->setText(QString::asprintf("%5.5f", measured));
    _filter->setClockMinimumInterval(old);
  }

  bool _pause = false;
  unsigned _packetSize = 0, _rateK = 0, _count = 0, _bufferK = 0;
  float _interval = 0;
  QPointer<QLineEdit> _packetEdit, _rateEdit, _countEdit, _bufferEdit, _intervalEdit;
  QPointer<QLabel> _clock, _rate, _frameRate, _packets, _frames;
};

// User data: up to the message's user data, its terminating zero included
// when it fits.
class UserPage final : public FluxPropertyPage<IvzOutflux> {
 public:
  // The page's buffer matches the message's user-data capacity, the same size the filter keeps.
  static constexpr unsigned kSize = MediaSampleMessage::kMaxUserData;
  UserPage() : FluxPropertyPage(u"ユーザデータ", 0) {}

 protected:
  void onConnect() override {
    // Zeroing first leaves a terminator after shorter data for the strnlen in build.
    std::memset(_data, 0, sizeof _data);
    _filter->getUserData(_data, &_length);
    // The clamp keeps onApply from passing a length beyond the page's buffer.
    if (_length > kSize) _length = kSize;
  }

  QWidget* build(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(label(page, "1028", utf8("ユーザデータ (最大%1文字)").arg(kSize)), 0, 0);
    auto* text = new QPlainTextEdit(page);
    text->setObjectName("1010");
    // strnlen is bounded by kSize because a full buffer holds no terminating zero.
    text->setPlainText(QString::fromUtf8(reinterpret_cast<const char*>(_data), static_cast<int>(strnlen(reinterpret_cast<const char*>(_data), kSize))));
    // Each edit re-encodes the whole text into _data.
    QObject::connect(text, &QPlainTextEdit::textChanged, page, [this, text] { store(text->toPlainText()); });
    grid->addWidget(text, 1, 0);
    return page;
  }

  // Passes the stored length, which counts the terminating zero whenever it fit.
  HRESULT onApply() override { return _filter->setUserData(_data, _length); }

 private:
  // Keeps min(length + 1, kSize) bytes of the text: its zero when it fits.
  void store(const QString& text) {
    // When the UTF-8 text is too long, it is cut at kSize and then further back so no character is
    // split.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > static_cast<int>(kSize)) {
      bytes.truncate(kSize);  // at a character boundary:
      int start = static_cast<int>(kSize) - 1;
      while (start > 0 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80) --start;
      const auto lead = static_cast<unsigned char>(bytes[start]);
      // The lead byte gives the character's length: below 0xC0 one byte, below 0xE0 two, below
      // 0xF0 three, else four; if a three-byte character starts at kSize−2, 2 + 3 exceeds the
      // room, so the cut moves to kSize−2.
      const int need = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (start + need > static_cast<int>(kSize)) bytes.truncate(start);
    }
    // Clearing the whole buffer removes the tail of any earlier, longer text.
    std::memset(_data, 0, sizeof _data);
    // A 10-byte text stores length 11 with its zero; a text of exactly kSize bytes stores kSize
    // with no zero.
    _length = std::min<unsigned>(static_cast<unsigned>(bytes.size()) + 1, kSize);
    std::memcpy(_data, bytes.constData(), static_cast<size_t>(bytes.size()));
    markDirty();
  }

  BYTE _data[kSize] = {};
  unsigned _length = 0;
};

}  // namespace

HRESULT createOutfluxComPage(IUnknown* outer, REFIID riid, void** ppv) {
  // Clears the out pointer first, so a refused aggregation leaves it null.
  if (ppv != nullptr) *ppv = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return platform::com::newObject<FluxComPage<IvzOutflux>>(riid, ppv, u"通信設定", "停止");
}
HRESULT createOutfluxMediaPage(IUnknown* outer, REFIID riid, void** ppv) {
  // The outer pointer is passed through unchanged; only the communication page refuses aggregation
  // itself.
  return platform::com::createInstance<MediaPage>(outer, riid, ppv);
}
HRESULT createOutfluxFramePage(IUnknown* outer, REFIID riid, void** ppv) {
  return platform::com::createInstance<FramePage>(outer, riid, ppv);
}
HRESULT createOutfluxUserPage(IUnknown* outer, REFIID riid, void** ppv) {
  return platform::com::createInstance<UserPage>(outer, riid, ppv);
}
