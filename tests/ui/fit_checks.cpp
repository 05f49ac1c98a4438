// SPDX-License-Identifier: GPL-3.0-or-later
#include "fit_checks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

#include <qcustomplot.h>

#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/fitted_list_widget.h"
#include "ui/widgets/portfolio_table_widget.h"

namespace velmora::test {

namespace {

// Antialiasing and rounding of fractional text widths.
constexpr int SLACK_PX = 1;

// Measures the laid-out widgets of a page against the room their content needs, and collects a
// line of text for each shortfall. The public checks find widgets by type below the page, pass
// over those not visible, and compare actual sizes with size hints, font metrics or scroll ranges.
// describe and size_text word the faults, while cutting_ancestor looks for a parent that clips a
// widget. The sizes are read as they stand, so the page must be shown and laid out before a check
// runs. layout_snapshot judges nothing and only records positions for comparison.
bool shown(const QWidget* w, const QWidget* page) { return w->isVisible() && w->isVisibleTo(page); }

// Builds a label such as QLabel#total "12.50", leaving out the object name or the text when it is
// empty.
std::string describe(const QWidget* w, const QString& text = QString()) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += "#" + w->objectName();
    if (!text.isEmpty()) name += " \"" + text + "\"";
    return name.toStdString();
}

std::string size_text(QSize got, QSize need) {
    return " is " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + ", needs " +
           std::to_string(need.width()) + "x" + std::to_string(need.height());
}

// The first ancestor (up to `view`) whose rectangle does not hold the widget's; `view` itself
// only sideways, since the page scrolls up and down.
const QWidget* cutting_ancestor(const QWidget* w, const QWidget* view) {
    // Each round maps the widget's own rectangle into the next ancestor, so a clip several levels
    // up is found even if the direct parent has room enough.
    for (const QWidget* parent = w->parentWidget(); parent; parent = parent->parentWidget()) {
        const QRect inside(w->mapTo(parent, QPoint(0, 0)), w->size());
        const QRect room = parent->rect().adjusted(-SLACK_PX, -SLACK_PX, SLACK_PX, SLACK_PX);
        const bool sideways = inside.left() >= room.left() && inside.right() <= room.right();
        const bool upright = inside.top() >= room.top() && inside.bottom() <= room.bottom();
        // An inner scroll area's viewport cuts only sideways too: its content scrolls.
        const bool scrolls = qobject_cast<const QScrollArea*>(parent->parentWidget()) != nullptr;
        // Sticking out sideways counts at each level. Sticking out above or below is excused where
        // the parent is the view or the viewport of an inner scroll area.
        if (!sideways || (!upright && !scrolls && parent != view)) return parent;
        // The view is the last ancestor tested; what lies around it does not matter to the
        // widget's fit.
        if (parent == view) return nullptr;
    }
    return nullptr;
}

void check_label(const QLabel* label, const QWidget* view, Faults& faults) {
    const QString text = label->text();
    // A wrapping label needs more height the narrower it is, so its height is asked for at the
    // present width instead of being taken from the general hint.
    const QSize need(label->minimumSizeHint().width(), label->hasHeightForWidth()
                                                           ? label->heightForWidth(label->width())
                                                           : label->minimumSizeHint().height());
    // With a needed width of 100, a label 99 wide passes and one 98 wide is a fault.
    if (label->width() + SLACK_PX < need.width() || label->height() + SLACK_PX < need.height())
        faults.push_back("cut text: " + describe(label, text) + size_text(label->size(), need));
    if (const QWidget* cut = cutting_ancestor(label, view))
        faults.push_back("text out of its parent: " + describe(label, text) + " in " + describe(cut));
}

// A wrapped text of several words that gets a line for nearly every word: its column is too
// narrow to read it as a sentence.
constexpr int MIN_WORDS_FOR_WRAP_CHECK = 6;
// For 8 words the limit is 4 lines: 4 pass, 5 are a fault.
constexpr double MAX_LINES_PER_WORD = 0.5;

void check_wrapping(const QLabel* label, Faults& faults) {
    // Rich text carries its tags in text(), and the split below would count them as words.
    if (!label->wordWrap() || label->textFormat() == Qt::RichText) return;
    const qsizetype words = label->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size();
    if (words < MIN_WORDS_FOR_WRAP_CHECK) return;
    // Whole-number division drops a remainder smaller than a line: 70 px at a spacing of 16 gives
    // 4 lines. The lower bound of 1 keeps the divisor from being zero.
    const int lines = label->heightForWidth(label->width()) / std::max(1, label->fontMetrics().lineSpacing());
    if (lines > MAX_LINES_PER_WORD * double(words))
        faults.push_back("wraps word by word: " + describe(label, label->text()) + " in " + std::to_string(lines) +
                         " lines of " + std::to_string(label->width()) + " px");
}

}  // namespace

Faults cut_texts(QWidget* page, QWidget* view) {
    Faults faults;
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        // A label without text, for instance one that shows a picture, has nothing to cut.
        if (!shown(label, page) || label->text().isEmpty()) continue;
        check_label(label, view, faults);
    }
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!shown(button, page) || button->text().isEmpty()) continue;
        // Other button classes, such as tool buttons, are not measured here.
        if (!qobject_cast<const QPushButton*>(button) && !qobject_cast<const QCheckBox*>(button)) continue;
        // Only the width decides, although the message gives both dimensions.
        if (button->width() + SLACK_PX < button->sizeHint().width())
            faults.push_back("cut button text: " + describe(button, button->text()) +
                             size_text(button->size(), button->sizeHint()));
        if (const QWidget* cut = cutting_ancestor(button, view))
            faults.push_back("button out of its parent: " + describe(button, button->text()) + " in " + describe(cut));
    }
    for (const QComboBox* combo : page->findChildren<QComboBox*>()) {
        // The option names are the user's data and may be elided.
        if (!shown(combo, page) || combo->objectName() == "evOptionCombo") continue;
        // Every entry is measured, not just the current one, because any of them may be chosen
        // later. The drop button's width is taken off first, as no text can appear under it.
        for (int i = 0; i < combo->count(); ++i)
            if (combo->width() - ComboBoxWithArrow::DROP_BUTTON_WIDTH < combo->fontMetrics().horizontalAdvance(combo->itemText(i)))
                faults.push_back("cut combo item: " + describe(combo, combo->itemText(i)));
        if (const QWidget* cut = cutting_ancestor(combo, view))
            faults.push_back("combo box out of its parent: " + describe(combo) + " in " + describe(cut));
    }
    return faults;
}

// Compares the distance the cursor travels on screen from the first to the last position with the
// full width of the text. The edit must be visible, since repaint does nothing on a hidden widget.
// The cursor position is put back afterwards, but moving it clears a selection.
bool shows_whole_text(QLineEdit* edit) {
    const QString text = edit->text();
    if (text.isEmpty()) return true;
    const int saved = edit->cursorPosition();
    // At the start the field shows the text from its first character; where the text is wider
    // than the field, putting the cursor at the end scrolls the start out of sight.
    // The field scrolls its text when it paints: paint after each move of the cursor.
    const auto cursor_x = [edit](int position) {
        edit->setCursorPosition(position);
        edit->repaint();
        // The rectangle is in the edit's own coordinates. Taking its centre both times lets the
        // cursor's width cancel out in the difference.
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int start = cursor_x(0);
    const int end = cursor_x(int(text.size()));
    edit->setCursorPosition(saved);
    edit->repaint();
    // A text 60 wide with the cursor going from 5 to 65 in a field 80 wide passes. A text 120 wide
    // in a field 100 wide scrolls, so the cursor travels perhaps from 3 to 97, and 94 + 1 falls
    // short of 120.
    return end - start + SLACK_PX >= edit->fontMetrics().horizontalAdvance(text) && end <= edit->width();
}

Faults cut_fields(QWidget* page) {
    Faults faults;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        // The line edit inside an editable combo box is left out; cut_texts measures the combo's
        // entries instead.
        if (!shown(edit, page) || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
        if (!shows_whole_text(edit))
            faults.push_back("field too narrow for its text: " + describe(edit, edit->text()) + " is " +
                             std::to_string(edit->width()) + " wide");
    }
    return faults;
}

// The checks run one after another and none ends the function early, so a single call reports the
// faults of all kinds.
Faults squeezed_parts(QWidget* page) {
    Faults faults;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (shown(label, page)) check_wrapping(label, faults);
    for (const FittedListWidget* list : page->findChildren<FittedListWidget*>()) {
        if (!shown(list, page)) continue;
        // The viewport is compared, not the list itself, because the frame and a vertical scroll
        // bar take room from the lines.
        if (list->viewport()->width() + SLACK_PX < list->lines_width())
            faults.push_back("list narrower than its lines: " + describe(list) + " shows " +
                             std::to_string(list->viewport()->width()) + " of " + std::to_string(list->lines_width()));
    }
    for (const QGroupBox* box : page->findChildren<QGroupBox*>()) {
        if (!shown(box, page)) continue;
        const QSize need = box->minimumSizeHint();
        if (box->width() + SLACK_PX < need.width() || box->height() + SLACK_PX < need.height())
            faults.push_back("squeezed box: " + describe(box, box->title()) + size_text(box->size(), need));
    }
    for (const QScrollArea* area : page->findChildren<QScrollArea*>()) {
        if (!shown(area, page)) continue;
        // The maximum is the content's overhang: content 420 wide in a viewport of 400 gives 20.
        // It is above zero even where the scroll bar itself is hidden by policy.
        if (area->horizontalScrollBar()->maximum() > 0)
            faults.push_back("scrolls sideways: " + describe(area) + " by " +
                             std::to_string(area->horizontalScrollBar()->maximum()));
    }
    for (const QCustomPlot* plot : page->findChildren<QCustomPlot*>()) {
        if (!shown(plot, page) || plot->yAxis->label().isEmpty()) continue;
        // The left axis caption is drawn turned by 90 degrees, so its text width is what has to
        // fit into the plot's height.
        const int caption = QFontMetrics(plot->yAxis->labelFont()).horizontalAdvance(plot->yAxis->label());
        if (plot->axisRect()->height() + SLACK_PX < caption)
            faults.push_back("chart lower than its left caption: " + describe(plot, plot->yAxis->label()) + " plot " +
                             std::to_string(plot->axisRect()->height()) + " high, caption " + std::to_string(caption));
    }
    return faults;
}

namespace {

// Checks columns 0 to last_column inclusive; a last_column of -1 checks none and gives no faults.
Faults columns_out_of_sight(const QTableView* table, int last_column) {
    Faults faults;
    const QHeaderView* header = table->horizontalHeader();
    const int viewport = table->viewport()->width();
    for (int column = 0; column <= last_column; ++column) {
        // The position already has the horizontal scroll offset taken off. A column starting at
        // 560 and 90 wide ends at 650, which is out of sight in a viewport of 600.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
        if (right > viewport + SLACK_PX)
            faults.push_back("column out of sight: " + title.toStdString() + " ends at " + std::to_string(right) +
                             " of " + std::to_string(viewport));
        if (header->sectionSize(column) + SLACK_PX < header->sectionSizeHint(column))
            faults.push_back("column title cut: " + title.toStdString());
    }
    return faults;
}

}  // namespace

Faults hidden_columns(QWidget* page, int last_column) {
    const auto* table = page->findChild<PortfolioTableWidget*>();
    // A missing or hidden table is itself a fault, since an empty result would read as a pass.
    if (!table || !shown(table, page)) return {"no options table in sight"};
    return columns_out_of_sight(table->table_view, last_column);
}

Faults hidden_table_columns(const QTableView* table) {
    if (!table || !table->isVisible()) return {"no table in sight"};
    // The header's count covers all columns, and an empty header leads to -1, so nothing is
    // checked.
    Faults faults = columns_out_of_sight(table, table->horizontalHeader()->count() - 1);
    // The title as the style measures it (font and padding of the sheet), whatever room the
    // header's own size hint keeps for a sort arrow.
    const QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        QStyleOptionHeader option;
        // Takes over the header's font metrics and state, on which the measured width depends.
        option.initFrom(header);
        option.section = column;
        option.text = header->model()->headerData(column, Qt::Horizontal).toString();
        // The size passed in is left unset, so the width comes from the option's text. The header
        // goes along as the widget so that style sheet rules for it apply.
        const int need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        if (header->sectionSize(column) + SLACK_PX < need)
            faults.push_back("column title cut: " + option.text.toStdString() + " is " +
                             std::to_string(header->sectionSize(column)) + " wide, needs " + std::to_string(need));
    }
    // Done last, so that the faults from both measurements carry the table's name, which tells
    // tables apart when a test checks several.
    for (std::string& f : faults) f = describe(table) + ": " + f;
    return faults;
}

// Hidden widgets are left out, so one that appears between two snapshots shows up as an extra key,
// and one that moves keeps its key with another rectangle.
QMap<QString, QRect> layout_snapshot(QWidget* page) {
    QMap<QString, QRect> places;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!shown(w, page)) continue;
        QString path;
        for (const QWidget* at = w; at && at != page; at = at->parentWidget()) {
            const QWidget* parent = at->parentWidget();
            // The index among the parent's children separates siblings with the same class and
            // name. It counts non-widget children such as layouts too, so creating or removing an
            // earlier sibling changes the key.
            const int index = parent ? int(parent->children().indexOf(const_cast<QWidget*>(at))) : 0;
            // The loop climbs from the widget to the page, so each step goes in front and the path
            // reads from the outside in, as in QFrame#box[1]/QLabel#total[2]/.
            path = QString("%1#%2[%3]/").arg(at->metaObject()->className(), at->objectName()).arg(index) + path;
        }
        places.insert(path, QRect(w->mapTo(page, QPoint(0, 0)), w->size()));
    }
    return places;
}

}  // namespace velmora::test
