// TRadioGroup: a captioned frame of exclusive radio items with one selected
// index, the rounding-mode control of the window. Only the selected item
// takes the focus by Tab. The frame is an etched line with the caption set
// into its top edge, drawn here rather than by the style, which would load
// image plugins at start-up for it.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

namespace movrelta {

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, const QRect& geometry,
                QWidget* parent);

    int itemIndex() const { return buttons_.checkedId(); }
    void setItemIndex(int index);
    QRadioButton* item(int index) const { return items_.value(index); }
    const QList<QRadioButton*>& items() const { return items_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTabStop();

    QButtonGroup buttons_;
    QList<QRadioButton*> items_;
};

} // namespace movrelta
