// The communication page of both multicast filters: group address, port and
// time to live (validated before Apply: port 1..65535, time to live 0..255),
// with the socket state (and, for a filter that streams, the streaming state)
// refreshed every 100 ms.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <string>

#include "flux_page_widgets.h"
#include "flux_property_page.h"

template <class I>
class FluxComPage final : public FluxPropertyPage<I> {
 public:
  static constexpr bool kStreams = requires(I* i, bool* b) { i->isStreaming(b); };
  FluxComPage(std::u16string title, const char* closedText)
      : FluxPropertyPage<I>(std::move(title), 100), _closedText(closedText) {}

 protected:
  using FluxPropertyPage<I>::_filter;

  // build uses these members as the initial texts of its controls, so they must be loaded from the
  // filter before the page is built.
  void onConnect() override {
    char address[1024] = {};
    _filter->getAddress(address);
    _address = address;
    _filter->getPort(&_port);
    _filter->getTimeToLive(&_ttl);
  }

  QWidget* build(QWidget* parent) override {
    using fluxpage::label;
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(label(page, "1002", QString::fromUtf8("アドレス")), 0, 0);
    auto* address = new QLineEdit(QString::fromStdString(_address), page);
    address->setObjectName("1005");
    address->setMaxLength(1023);
    grid->addWidget(address, 0, 1);
    grid->addWidget(label(page, "1003", QString::fromUtf8("ポート番号")), 1, 0);
    _portEdit = this->numberEdit(page, "1006", _port, 1, 65535);
    grid->addWidget(_portEdit, 1, 1);
    grid->addWidget(label(page, "1004", QString::fromUtf8("ホップカウント（TTL）")), 2, 0);
    _ttlEdit = this->numberEdit(page, "1007", _ttl, 0, 255);
    grid->addWidget(_ttlEdit, 2, 1);
    grid->addWidget(label(page, "1042", QString::fromUtf8("モニタ")), 3, 0);
    grid->addWidget(label(page, "1043", QString::fromUtf8("ソケットオープン")), 4, 0);
    _socket = label(page, "1044", QString());
    grid->addWidget(_socket, 4, 1);
    if constexpr (kStreams) {
      grid->addWidget(label(page, "1040", QString::fromUtf8("ストリーミング")), 5, 0);
      _streaming = label(page, "1046", QString());
      grid->addWidget(_streaming, 5, 1);
    }
    grid->setRowStretch(grid->rowCount(), 1);
    // The address is stored on every edit, while port and TTL stay in their edits until Apply
    // parses them.
    QObject::connect(address, &QLineEdit::textChanged, page, [this](const QString& t) {
      _address = t.toStdString();
      this->markDirty();
    });
    for (QLineEdit* e : {_portEdit.data(), _ttlEdit.data()})
      QObject::connect(e, &QLineEdit::textChanged, page, [this] { this->markDirty(); });
    return page;
  }

  HRESULT onApply() override {
    long long port = _port, ttl = _ttl;
    // With no built page (_portEdit null), the stored values are sent again. Port is parsed before
    // TTL, and a failure returns before any setter runs, so the filter keeps its old settings.
    if (_portEdit && (!this->numberOf(_portEdit, &port) || !this->numberOf(_ttlEdit, &ttl))) return E_INVALIDARG;
    _port = static_cast<unsigned short>(port);
    _ttl = static_cast<ULONG>(ttl);
    _filter->setAddress(_address.c_str());
    _filter->setPort(_port);
    _filter->setTimeToLive(_ttl);
    return S_OK;
  }

  // Polls the filter's state on each tick and shows _closedText while the socket is closed.
  void onTimer() override {
    bool open = false;
    _filter->isSocketOpen(&open);
    _socket->setText(QString::fromUtf8(open ? "成功" : _closedText));
    if constexpr (kStreams) {
      bool streaming = false;
      _filter->isStreaming(&streaming);
      _streaming->setText(QString::fromUtf8(streaming ? "実行中" : "停止中"));
    }
  }

 private:
  // Stored as a pointer, not copied, so the text passed to the constructor must outlive the page.
  const char* _closedText;
  std::string _address;
  unsigned short _port = 0;
  ULONG _ttl = 0;
  // QPointer becomes null when Qt deletes the widget; onApply relies on this to fall back to the
  // stored values.
  QPointer<QLineEdit> _portEdit, _ttlEdit;
  QPointer<QLabel> _socket, _streaming;
};
