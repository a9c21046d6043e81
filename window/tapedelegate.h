// TTapeDelegate: paints a line of the tape window's list in columns: time,
// key, entry (and "→ rounded" in bold and another colour where rounding
// changed it, "※" before a corrected one), result, hours at the right; a
// dashed rule for a divider. What each column holds is the tape window's
// model's (ui/tapewindow.h); this only draws it.
#pragma once

#include "ui/tapewindow.h"

#include <QFontMetrics>
#include <QRect>
#include <QStyledItemDelegate>

namespace movrelta {

class TTapeModel;

class TTapeDelegate final : public QStyledItemDelegate {
public:
    // Paints the lines of `model`.
    TTapeDelegate(const TTapeModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    static ui::TapeColumnWidths columns(const QFontMetrics& metrics);
    // Where the entry is drawn, for the correction editor.
    static QRect entryCell(const QRect& line, const QFontMetrics& metrics);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const TTapeModel& model_;
};

} // namespace movrelta
