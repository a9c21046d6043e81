#include "window/scaledialog.h"

#include "ui/texts.h"
#include "window/qtext.h"
#include "worktime/scale.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace movrelta {

TScaleDialog::TScaleDialog(ui::ScaleDialogModel model, QWidget* parent)
    : QDialog(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("scaleDialog"));
    setWindowTitle(qtext(ui::texts::scaleTitle));

    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const ui::ScaleFieldText& field = ui::scaleFields[i];
        auto* edit = new QLineEdit(qtext(model_.text(field.field)), this);
        edit->setObjectName(qtext(field.name));
        edit->setAccessibleName(qtext(field.label));
        form->addRow(qtext(field.label), edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
        fields_[i] = edit;
        if (!field.note.empty()) {
            auto* note = new QLabel(qtext(field.note), this);
            note->setTextFormat(Qt::PlainText);
            form->addRow(QString(), note);
        }
    }
    times = findChild<QLineEdit*>(QStringLiteral("times"));
    divide = findChild<QLineEdit*>(QStringLiteral("divide"));
    unit = findChild<QLineEdit*>(QStringLiteral("unit"));

    auto* modeRow = new QHBoxLayout;
    modeGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        modes[i] = new QRadioButton(qtext(scaleRoundingName(ui::ScaleDialogModel::modes[i])), this);
        modes[i]->setChecked(static_cast<int>(i) == model_.modeIndex());
        modeGroup_->addButton(modes[i], static_cast<int>(i));
        modeRow->addWidget(modes[i]);
    }
    connect(modeGroup_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) {
            updateTabStop();
            update();
        }
    });
    updateTabStop();
    form->addRow(qtext(ui::texts::scaleRoundingLabel), modeRow);

    liveLine = new QLabel(this);
    liveLine->setObjectName(QStringLiteral("liveLine"));
    // It quotes what was typed: shown as typed, never read as markup.
    liveLine->setTextFormat(Qt::PlainText);
    liveLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long message wraps within the dialog, on the second of the two
    // lines kept for it: the dialog keeps its size while the user types.
    liveLine->setWordWrap(true);
    liveLine->setMinimumHeight(2 * liveLine->fontMetrics().lineSpacing());
    liveLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qtext(ui::texts::dialogOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(qtext(ui::texts::dialogCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(liveLine);
    layout->addWidget(buttons);
    update();
}

void TScaleDialog::updateTabStop() {
    // Tab reaches the selected rounding only, as in the window's own
    // rounding group, and the arrow keys move the selection from there. A
    // radio button left to itself takes Tab whether selected or not: Tab
    // would land on 切り捨て whatever is selected, and an arrow key from an
    // item not selected moves only the focus.
    for (QRadioButton* item : modes) {
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void TScaleDialog::update() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        model_.text(ui::scaleFields[i].field) = fields_[i]->text().toStdU16String();
    }
    model_.setModeIndex(modeGroup_->checkedId());
    const ui::ScaleDialogModel::Line line = model_.liveLine();
    liveLine->setText(qtext(line.text));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(line.applicable);
}

} // namespace movrelta
