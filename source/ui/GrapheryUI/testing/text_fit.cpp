/*
 * Finds text that a shown window cuts off, and controls that stick out of their parents. One
 * Walker is built per call: it holds the window and a list of faults, and walks the visible child
 * widgets depth first. Each widget is first checked by type, then its children are visited.
 * Labels, push buttons, check boxes, radio buttons, group boxes, combo boxes, menu bars and header
 * views each measure their text against their own room, using the control's font. The first five
 * kinds also go through inside(). All other widgets are only walked through. shown() and
 * textSize() turn a caption into its drawn text and the size that text takes.
 */
#include "text_fit.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>

namespace grapheryui_testing {
namespace {

// A caption as it is drawn: "&" marks the accelerator, "&&" is one "&".
QString shown(const QString& caption) {
  QString text;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // An "&" with a character after it is dropped and that character is kept, so "A&&B" gives
    // "A&B" and "&File" gives "File". A trailing "&" has no next character, so it stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

// The room a text takes in `font`: its widest line, its lines' height.
QSize textSize(const QFontMetrics& metrics, const QString& text) {
  const QStringList lines = text.split('\n');
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  // The height is one line's height plus lineSpacing for each further line. With height 16 and
  // spacing 18, three lines need 16 + 2 * 18 = 52. The width is that of the widest line.
  return {width, metrics.height() + metrics.lineSpacing() * static_cast<int>(lines.size() - 1)};
}

// Formats a size as "W x H" for the fault lines.
QString sizeText(QSize size) { return QString("%1 x %2").arg(size.width()).arg(size.height()); }

// Collects the faults of one window. _faults keeps growing through the whole walk.
class Walker {
 public:
  explicit Walker(QWidget* window) : _window(window) {}

  // Child windows and children hidden relative to _window are skipped along with their whole
  // subtree. Each recursive call returns the same shared list; only the outermost result is used.
  QStringList faults(QWidget* widget) {
    for (QObject* child : widget->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && w->isVisibleTo(_window)) {
        check(w);
        faults(w);
      }
    return _faults;
  }

 private:
  void need(QWidget* w, const QString& text, QSize needed, QSize room) {
    // Fits when both sides are within the room, and equal counts as fitting. A needed width of 0
    // means only the height is checked.
    if (needed.width() <= room.width() && needed.height() <= room.height()) return;
    _faults << QString("%1: \"%2\" needs %3, has %4").arg(w->objectName(), text, sizeText(needed), sizeText(room));
  }
  // The whole control shows: inside every parent up to the window (a
  // scroll area's content is clipped by its viewport like any parent).
  void inside(QWidget* w, const QString& text) {
    // area starts in w's own coordinates. Adding each ancestor's pos() moves it into that
    // ancestor's parent, where it is checked against the parent's rect. The first parent that does
    // not contain it ends the climb, so one control gives at most one "outside" line. The climb
    // needs w to be a descendant of _window, which the walk provides.
    QRect area = w->rect();
    for (QWidget* p = w; p != _window; p = p->parentWidget()) {
      area.translate(p->pos());
      if (!p->parentWidget()->rect().contains(area)) {
        _faults << QString("%1: \"%2\" outside %3").arg(w->objectName(), text, p->parentWidget()->objectName());
        return;
      }
    }
  }

  void check(QWidget* w) {
    // The control's own font is used, not the window's, so a control with a changed font is
    // measured as it is drawn.
    const QFontMetrics metrics = w->fontMetrics();
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) return;
      // "&" marks an accelerator only on a label with a buddy.
      const QString text = label->buddy() ? shown(label->text()) : label->text();
      // A label counts as rich when it is set to rich text, or when it is on AutoText and Qt
      // guesses the text is rich.
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      // A wrapping label can take any width, so only the height it needs at its current width is
      // compared.
      if (label->wordWrap()) {
        need(w, text, {0, label->heightForWidth(label->width())}, label->size());
      } else if (rich) {
        need(w, text, label->sizeHint(), label->size());
      } else {
        // margin() applies on every side. With margin 3 the room shrinks by 6 in each dimension,
        // on top of the frame that contentsRect already leaves out.
        const int margins = 2 * label->margin();
        need(w, text, textSize(metrics, text), label->contentsRect().size() - QSize(margins, margins));
      }
      inside(w, text);
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
      // Buttons with no caption, such as icon-only ones, have nothing to cut.
      if (push->text().isEmpty()) return;
      const QString text = shown(push->text());
      // The button margin and two frame widths are added to the width only. The height is the bare
      // text height against the whole button.
      const int frame = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                        2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
      need(w, text, textSize(metrics, text) + QSize(frame, 0), push->size());
      inside(w, text);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      // Both kinds are QAbstractButton subclasses, so their text and sizeHint, which includes the
      // indicator, are reached through that base.
      auto* button = static_cast<QAbstractButton*>(w);
      if (button->text().isEmpty()) return;
      need(w, shown(button->text()), button->sizeHint(), button->size());
      inside(w, shown(button->text()));
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      if (box->title().isEmpty()) return;
      // The option is filled the way a group box is painted, so the style places the title exactly
      // as drawn.
      QStyleOptionGroupBox option;
      option.initFrom(box);
      option.text = box->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      option.textAlignment = box->alignment();
      const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
      const QString text = shown(box->title());
      // Only the width is checked: the title's left offset plus the text width. A title at left 8
      // with text 120 wide needs 128.
      need(w, text, {title.left() + textSize(metrics, text).width(), 0}, box->size());
      inside(w, text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = combo->isEditable();
      option.frame = combo->hasFrame();
      // The style gives the edit field's rect, which leaves out the frame and the arrow.
      QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
      // The entry is drawn a pixel in, or inside the line edit's margins.
      const int inset = combo->isEditable() ? 2 * 2 : 2;
      const QSize room(field.width() - inset, field.height());
      // Every entry is measured, not only the current one, because any entry can be chosen later.
      for (int i = 0; i < combo->count(); ++i) need(w, combo->itemText(i), textSize(metrics, combo->itemText(i)), room);
      // An editable combo's text need not be one of its entries, so it is measured as well.
      if (combo->isEditable() && !combo->currentText().isEmpty())
        need(w, combo->currentText(), textSize(metrics, combo->currentText()), room);
      // currentText only names the control in a fault line; it may be empty.
      inside(w, combo->currentText());
    } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (QAction* action : bar->actions()) {
        // Hidden actions and separators have no title to show.
        if (!action->isVisible() || action->isSeparator()) continue;
        const QRect place = bar->actionGeometry(action);
        // An action is flagged when it has no place or a place outside the bar. It is also flagged
        // when the whole bar's hint is wider than the bar. That last test does not depend on the
        // action, so a bar that is too narrow flags every visible action.
        if (place.isEmpty() || !bar->rect().contains(place) || bar->sizeHint().width() > bar->width())
          _faults << QString("%1: \"%2\" beyond the menu bar's width %3 (needs %4)")
                         .arg(w->objectName(), shown(action->text()))
                         .arg(bar->width())
                         .arg(bar->sizeHint().width());
      }
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      // The header margin applies on both sides, so it is doubled and added to the text width.
      const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w);
      for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString text = header->model()->headerData(i, header->orientation()).toString();
        if (text.isEmpty()) continue;
        // A horizontal header gives each section its own width and the header's height. A vertical
        // header gives the header's width and the section's height.
        const QSize room = header->orientation() == Qt::Horizontal ? QSize(header->sectionSize(i), header->height())
                                                                   : QSize(header->width(), header->sectionSize(i));
        need(w, text, textSize(metrics, text) + QSize(margin, 0), room);
      }
    }
  }

  // The window being checked. inside() stops climbing here.
  QWidget* _window;
  QStringList _faults;
};

}  // namespace

// A fresh Walker per call means faults from earlier calls never carry over. The window itself is
// not checked, only what lies inside it.
QStringList cutTexts(QWidget* window) { return Walker(window).faults(window); }

}  // namespace grapheryui_testing
