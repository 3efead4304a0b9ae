// Opens one of our video plug-ins' pages on a filter, for the page tests.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include "page_test_support.h"
#include "property_frame.h"

namespace ownvideo_testing {

// A page of class Page connected to `filter` (given by its interface I),
// with its widget built in `parent`.
template <class Page, class I>
struct OpenPage {
  OpenPage(I* filter, QWidget* parent) {
    platform::com::createInstance<Page>(nullptr, IID_IPropertyPage, page.putVoid());
    IUnknown* objects[] = {filter};
    EXPECT_EQ(page->SetObjects(1, objects), S_OK);
    platform::com::ComPtr<IQtPropertyPage> qt;
    page->QueryInterface(IID_IQtPropertyPage, qt.putVoid());
    widget = qt->CreateWidget(parent);
  }
  template <class T>
  T* control(const char* name) const {
    return widget->findChild<T*>(name);
  }
  platform::com::ComPtr<IPropertyPage> page;
  QWidget* widget = nullptr;
};

}  // namespace ownvideo_testing
