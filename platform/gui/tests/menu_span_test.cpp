// Generated items between two markers: positions, separators, the items
// outside the span untouched, and an item that rebuilds its own span from
// its trigger.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>

#include "gui_app.h"
#include "menu_span.h"

namespace {

using platform::gui::MenuSpan;

// The menu is built as "before", begin marker, end marker, "after", so each test can check that
// the span's items land only between the markers and that the outer items stay where they were.
class MenuSpanTest : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    _menu = std::make_unique<QMenu>();
    _before = _menu->addAction("before");
    _begin = platform::gui::addMarker(_menu.get(), "VideoSourceBeginMenuItem");
    _end = platform::gui::addMarker(_menu.get(), "VideoSourceEndMenuItem");
    _after = _menu->addAction("after");
    _span = std::make_unique<MenuSpan>(_menu.get(), _begin, _end);
  }
  // The span is reset before the menu it was built on, so it is gone before the menu's actions
  // are.
  void TearDown() override {
    _span.reset();
    _menu.reset();
  }
  // Lists the span's items as their texts, with each separator written as "-".
  QStringList captions() const {
    QStringList list;
    for (QAction* item : _span->items()) list << (item->isSeparator() ? "-" : item->text());
    return list;
  }

  std::unique_ptr<QMenu> _menu;
  QAction* _before = nullptr;
  QAction* _begin = nullptr;
  QAction* _end = nullptr;
  QAction* _after = nullptr;
  std::unique_ptr<MenuSpan> _span;
};

TEST_F(MenuSpanTest, MarkersAreHiddenDisabledAndEmptyBetween) {
  EXPECT_FALSE(_begin->isVisible());
  EXPECT_FALSE(_begin->isEnabled());
  EXPECT_FALSE(_end->isVisible());
  EXPECT_EQ(_span->count(), 0);
  EXPECT_EQ(_span->at(0), nullptr);
}

TEST_F(MenuSpanTest, InsertsAtPositionsCountedFromTheBeginMarker) {
  _span->append("b");
  _span->insert(0, "a");
  _span->append("d");
  _span->insertSeparator(2);
  // Traced: "b"; "a","b"; "a","b","d"; a separator at 2 gives "a","b","-","d"; 99 goes past the
  // end and lands last; -5 lands first.
  _span->insert(99, "e");  // clamped to the end
  _span->insert(-5, "first");
  EXPECT_EQ(captions(), (QStringList{"first", "a", "b", "-", "d", "e"}));
  EXPECT_EQ(_span->indexOf(_span->at(3)), 3);
  // An item outside the markers is not in the span, so its index is -1.
  EXPECT_EQ(_span->indexOf(_before), -1);
  const QList<QAction*> all = _menu->actions();
  EXPECT_EQ(all.first(), _before);
  EXPECT_EQ(all.last(), _after);
}

TEST_F(MenuSpanTest, RemoveAndClearLeaveTheRestOfTheMenu) {
  for (const char* c : {"a", "b", "c"}) _span->append(c);
  _span->remove(1);
  _span->remove(7);  // nothing there
  EXPECT_EQ(captions(), (QStringList{"a", "c"}));
  _span->clear();
  EXPECT_EQ(_span->count(), 0);
  // After clear, only the two markers are left between "before" and "after".
  EXPECT_EQ(_menu->actions(), (QList<QAction*>{_before, _begin, _end, _after}));
}

// The triggered item clears the span that holds it. Its QPointer is checked only after posted
// deferred deletes are sent, so the removed item may be freed by deleteLater rather than during
// its own trigger.
TEST_F(MenuSpanTest, ItemMayRebuildItsSpanFromItsOwnTrigger) {
  QPointer<QAction> clicked = _span->append("recent.avi");
  _span->append("older.avi");
  QObject::connect(clicked, &QAction::triggered, [this] {
    _span->clear();
    _span->append("recent.avi");
  });
  clicked->trigger();
  EXPECT_EQ(captions(), QStringList{"recent.avi"});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(clicked.isNull());
}

}  // namespace
