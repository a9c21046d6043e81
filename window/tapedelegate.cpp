/*
 * Draws a tape line as a row of cells and tells the view how large such a row is. Painting lets
 * the style draw the item itself first, then takes the line's parts from the model and sets the
 * cells from left to right, each starting where the last one ended. Column widths are measured
 * from the font metrics at each use and not stored, so the painter, the size hint and the
 * rectangle given for the entry agree as long as they get the same metrics.
 */
#include "window/tapedelegate.h"

#include "window/qtext.h"
#include "window/tapemodel.h"

#include <QApplication>
#include <QPainter>

namespace movrelta {

ui::TapeColumnWidths TTapeDelegate::columns(const QFontMetrics& metrics) {
    return ui::tapeColumnWidths([&metrics](std::u16string_view text) {
        return metrics.horizontalAdvance(
            QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    });
}

QRect TTapeDelegate::entryCell(const QRect& line, const QFontMetrics& metrics) {
    const ui::TapeColumnWidths c = columns(metrics);
    // The 4 is the left margin of paint() and must change with it: with a time column of 60 and a
    // key column of 30, the entry of a line at 0 starts at 94 in both.
    return {line.left() + 4 + c.time + c.key, line.top(), c.entry, line.height()};
}

QSize TTapeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {columns(option.fontMetrics).total() + 12, option.fontMetrics.height() + 6};
}

void TTapeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Without this the style would draw the display text underneath the columns; selection and
    // background still come from it.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    painter->save();
    const QRect area = option.rect.adjusted(4, 0, -4, 0);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const ui::TapeLine line = model_.line(index.row());
    if (line.divider) {
        painter->setPen(
            QPen(selected ? ink : option.palette.color(QPalette::Mid), 1, Qt::DashLine));
        const int y = area.center().y();
        painter->drawLine(area.left(), y, area.right(), y);
        painter->restore();
        return;
    }
    const ui::TapeColumnWidths c = columns(option.fontMetrics);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    const QColor accent =
        selected ? ink : QColor(ui::tapeAccent[0], ui::tapeAccent[1], ui::tapeAccent[2]);
    QRect cell(area.left(), area.top(), c.time, area.height());
    painter->setPen(selected ? ink : option.palette.color(QPalette::PlaceholderText));
    painter->drawText(cell.adjusted(0, 0, -option.fontMetrics.horizontalAdvance(u' ') * 2, 0),
                      flags | Qt::AlignRight, qtext(line.time));

    cell = QRect(cell.right() + 1, area.top(), c.key, area.height());
    painter->setPen(ink);
    painter->drawText(cell, flags, qtext(line.key));

    cell = QRect(cell.right() + 1, area.top(), c.entry, area.height());
    int at = 0;
    for (const ui::TapeSegment& segment : ui::entrySegments(line)) {
        QFont font = option.font;
        font.setBold(segment.bold);
        painter->setFont(font);
        painter->setPen(segment.ink == ui::TapeInk::accent ? accent : ink);
        const QString text = qtext(segment.text);
        painter->drawText(cell.adjusted(at, 0, 0, 0), flags, text);
        // Measured in the segment's own font, since bold text can be wider than the plain font's
        // metrics say.
        at += QFontMetrics(font).horizontalAdvance(text);
    }
    painter->setFont(option.font);
    painter->setPen(ink);

    cell = QRect(cell.right() + 1, area.top(), c.result, area.height());
    painter->drawText(cell, flags, qtext(line.resultCell()));
    // Hours take what the result cell leaves: if that ends at 199 and the area at 295, this one is
    // 96 wide, from 200 to 295.
    cell = QRect(cell.right() + 1, area.top(), area.right() - cell.right(), area.height());
    painter->drawText(cell, flags | Qt::AlignRight, qtext(line.hoursCell()));
    painter->restore();
}

} // namespace movrelta
