/*
 * Lays the radio items out in equal bands once, at construction, and lets a button group, whose
 * ids are the item positions, hold the selection. Each toggle in that group, by the user or
 * through setItemIndex, runs updateTabStop. Painting is separate and reads only the widget's size,
 * title, palette and font.
 */
#include "window/radiogroup.h"

#include <QPainter>

namespace movrelta {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, const QRect& geometry,
                         QWidget* parent)
    : QGroupBox(caption, parent) {
    setGeometry(geometry);
    setFocusPolicy(Qt::NoFocus);
    buttons_.setExclusive(true);
    // The items share the frame's height below its caption evenly.
    constexpr int captionHeight = 14;
    constexpr int itemLeft = 8;
    constexpr int itemHeight = 17;
    const int rows = static_cast<int>(items.size());
    // Needs the setGeometry above. At height 105 with 4 items, a band is (105 - 14 - 4) / 4 = 21
    // and item 1 stands at 14 + 21 + 2 = 37.
    const int band = rows > 0 ? (height() - captionHeight - 4) / rows : 0;
    for (int i = 0; i < rows; ++i) {
        auto* item = new QRadioButton(items.at(i), this);
        item->setGeometry(itemLeft, captionHeight + i * band + (band - itemHeight) / 2,
                          width() - itemLeft - 4, itemHeight);
        buttons_.addButton(item, i);
        items_.append(item);
    }
    connect(&buttons_, &QButtonGroup::idToggled, this, [this] { updateTabStop(); });
    updateTabStop();
}

void TRadioGroup::setItemIndex(int index) {
    if (QRadioButton* selected = item(index)) {
        selected->setChecked(true);
    } else if (QAbstractButton* checked = buttons_.checkedButton()) {
        // An index with no item clears the selection. An exclusive group refuses to uncheck its
        // checked button, so exclusivity is lifted for that moment.
        buttons_.setExclusive(false);
        checked->setChecked(false);
        buttons_.setExclusive(true);
    }
}

void TRadioGroup::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int top = metrics.height() / 2;
    // Two pixels short each way, since drawRect's outline covers one more and the light copy is
    // shifted by one.
    const QRect frame(0, top, width() - 2, height() - top - 2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));

    const QString caption = title();
    if (!caption.isEmpty()) {
        const QRect text(8, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
        painter.fillRect(text, palette().color(backgroundRole()));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(text, Qt::AlignCenter, caption);
    }
}

void TRadioGroup::updateTabStop() {
    // Tab reaches the selected item only; the others still take a click.
    for (QRadioButton* item : items_) {
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

} // namespace movrelta
