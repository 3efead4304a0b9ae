/*
 * Shows property pages in a modal Qt dialog, one tab per page. showFrame() creates each page,
 * gives it a PageSite and the objects, and keeps in a PropertyFrame those that accepted both.
 * Pages are then activated into their tabs. A page's change reports reach its PageSite, which
 * updates the Apply button through the frame. Apply and OK apply the changed pages, and close()
 * releases every page while the dialog still exists.
 */
#include "property_frame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <new>
#include <vector>

#include "com_object.h"
#include "com_ptr.h"
#include "runtime.h"

namespace {

using platform::com::ComObject;
using platform::com::ComPtr;

class PropertyFrame;

// The frame's side of one page: remembers whether the page reported a change.
class PageSite final : public ComObject<IPropertyPageSite> {
 public:
  PageSite(PropertyFrame* frame, LCID locale) : _frame(frame), _locale(locale) {}

  HRESULT OnStatusChange(DWORD flags) override;
  HRESULT GetLocaleID(LCID* locale) override {
    if (locale == nullptr) return E_POINTER;
    *locale = _locale;
    return S_OK;
  }
  HRESULT GetPageContainer(IUnknown** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOTIMPL;
  }

  // Set by PROPPAGESTATUS_DIRTY, cleared by CLEAN or by a successful Apply.
  bool changed = false;
  // The frame is gone; later reports change nothing.
  void detach() { _frame = nullptr; }

 private:
  PropertyFrame* _frame;
  const LCID _locale;
};

struct Page {
  ComPtr<IPropertyPage> page;
  ComPtr<PageSite> site;
  bool active = false;
};

class PropertyFrame {
 public:
  PropertyFrame() = default;
  PropertyFrame(const PropertyFrame&) = delete;
  PropertyFrame& operator=(const PropertyFrame&) = delete;
  ~PropertyFrame() { close(); }

  // Lets the pages go: deactivated, disconnected, released.
  void close() {
    _apply = nullptr;
    for (Page& p : _pages) {
      if (p.active) p.page->Deactivate();
      // Objects and site are cut before the vector releases the pages, and detach() keeps a late
      // OnStatusChange from reaching this frame.
      p.page->SetObjects(0, nullptr);
      p.page->SetPageSite(nullptr);
      p.site->detach();
    }
    _pages.clear();
  }

  void setApplyButton(QPushButton* button) { _apply = button; }

  void activate(Page& p, QWidget* tab) {
    // A page with IQtPropertyPage gives a widget that fills the tab; if it returns none, the page
    // stays inactive and the window path is not tried.
    if (auto qtPage = p.page.as<IQtPropertyPage>()) {
      if (QWidget* widget = qtPage->CreateWidget(tab)) {
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        p.active = true;
      }
      return;
    }
    const RECT rect{0, 0, tab->width(), tab->height()};
    // Other pages are activated into the tab's native window, sized from the tab as it is before
    // the dialog shows.
    if (SUCCEEDED(p.page->Activate(static_cast<HWND>(tab->winId()), &rect, TRUE))) {
      p.active = true;
      p.page->Show(SW_SHOW);
    }
  }

  bool changed(Page& p) const { return p.site->changed || p.page->IsPageDirty() == S_OK; }

  void updateApply() {
    if (_apply == nullptr) return;
    bool any = false;
    for (Page& p : _pages) any = any || changed(p);
    _apply->setEnabled(any);
  }

  // Applies every changed page; false when one refused.
  bool apply() {
    bool ok = true;
    for (Page& p : _pages) {
      if (!changed(p)) continue;
      // Only a successful Apply clears the flag; a page that refuses stays changed, so Apply stays
      // enabled and OK keeps the dialog open.
      if (SUCCEEDED(p.page->Apply()))
        p.site->changed = false;
      else
        ok = false;
    }
    updateApply();
    return ok;
  }

  std::vector<Page>& pages() { return _pages; }

 private:
  std::vector<Page> _pages;
  QPushButton* _apply = nullptr;
};

HRESULT PageSite::OnStatusChange(DWORD flags) {
  // Both flags may come in one call; CLEAN wins because it is tested second.
  if (flags & PROPPAGESTATUS_DIRTY) changed = true;
  if (flags & PROPPAGESTATUS_CLEAN) changed = false;
  if (_frame) _frame->updateApply();
  return S_OK;
}

// The page's title, or empty.
QString pageTitle(IPropertyPage* page, SIZE* size) {
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  QString title;
  if (SUCCEEDED(page->GetPageInfo(&info))) {
    if (info.pszTitle) title = QString::fromUtf16(info.pszTitle);
    *size = info.size;
  }
  // Freed whether or not GetPageInfo succeeded; the zeroed info leaves these null when it did not.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  return title;
}

HRESULT showFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                  ULONG pageCount, const CLSID* pageIds, LCID locale) {
  PropertyFrame frame;
  HRESULT firstError = S_OK;
  // A page that fails creation, its site or its objects is dropped; only the first failure's code
  // is kept.
  for (ULONG i = 0; i < pageCount; ++i) {
    Page p;
    HRESULT hr = CoCreateInstance(pageIds[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, p.page.putVoid());
    if (SUCCEEDED(hr)) {
      p.site.attach(new PageSite(&frame, locale));
      p.site->AddRef();
      hr = p.page->SetPageSite(p.site.get());
      if (SUCCEEDED(hr)) hr = p.page->SetObjects(objectCount, objects);
      // Undoes a half-made connection, so the page holds neither the objects nor the site when it
      // is released.
      if (FAILED(hr)) {
        p.page->SetObjects(0, nullptr);
        p.page->SetPageSite(nullptr);
        p.site->detach();
      }
    }
    if (SUCCEEDED(hr))
      frame.pages().push_back(std::move(p));
    else if (firstError == S_OK)
      firstError = hr;
  }
  // No usable page: the first failure's code, or E_INVALIDARG when pageCount was zero.
  if (frame.pages().empty()) return FAILED(firstError) ? firstError : E_INVALIDARG;

  // The owner handle is looked up among Qt's widgets; its top-level window becomes the dialog's
  // parent and anchors x and y.
  QWidget* ownerWidget = owner != 0 ? QWidget::find(static_cast<WId>(owner)) : nullptr;
  if (ownerWidget) ownerWidget = ownerWidget->window();

  // frame.close() below deactivates the pages while their widgets exist.
  QDialog dialog(ownerWidget);
  dialog.setObjectName("propertyFrame");
  auto* layout = new QVBoxLayout(&dialog);
  auto* tabs = new QTabWidget;
  layout->addWidget(tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
  layout->addWidget(buttons);

  QString firstTitle;
  for (Page& p : frame.pages()) {
    SIZE size{0, 0};
    const QString title = pageTitle(p.page.get(), &size);
    if (firstTitle.isEmpty()) firstTitle = title;
    auto* tab = new QWidget;
    if (size.cx > 0 && size.cy > 0) tab->setMinimumSize(size.cx, size.cy);
    tabs->addTab(tab, title);
    frame.activate(p, tab);
  }

  dialog.setWindowTitle(caption != nullptr && caption[0] != 0 ? QString::fromUtf16(caption) : firstTitle);
  QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
  frame.setApplyButton(apply);
  frame.updateApply();
  QObject::connect(apply, &QPushButton::clicked, &dialog, [&frame] { frame.apply(); });
  // OK closes the dialog only when every changed page applied.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&frame, &dialog] {
    if (frame.apply()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  if (ownerWidget)
    dialog.move(ownerWidget->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));
  dialog.exec();
  // Runs after exec() returns, while the dialog and the tabs holding the pages' widgets still
  // exist.
  frame.close();
  return S_OK;
}

}  // namespace

namespace platform::gui {

HRESULT qtPropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                        ULONG pageCount, const CLSID* pages, LCID locale) {
  if ((objectCount > 0 && objects == nullptr) || (pageCount > 0 && pages == nullptr)) return E_POINTER;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // A dialog needs a QApplication and its thread; anything else fails without showing.
  if (app == nullptr || QThread::currentThread() != app->thread()) return E_FAIL;
  // An allocation failure while showing the frame becomes E_OUTOFMEMORY instead of an exception
  // passing to the COM caller.
  try {
    return showFrame(owner, x, y, caption, objectCount, objects, pageCount, pages, locale);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

com::PropertyFrameHandler installPropertyFrame() { return com::setPropertyFrameHandler(&qtPropertyFrame); }

}  // namespace platform::gui
