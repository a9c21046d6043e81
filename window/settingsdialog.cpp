/*
 * Builds a settings form from the table ui::settingsFields, one control for each entry, filled
 * from the dialog model. Every control reports its edits to changed() with its table index; the
 * model takes the value and names the fields to refresh, and their spin boxes are then set again
 * from the model. The table index ties it together: controls_ is filled in the same order, so an
 * entry's position finds its widget.
 */
#include "window/settingsdialog.h"

#include "ui/texts.h"
#include "window/qtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <utility>

namespace movrelta {

TSettingsDialog::TSettingsDialog(ui::SettingsDialogModel model, QWidget* parent)
    : QDialog(parent), model_(std::move(model)) {
    using Kind = ui::SettingsFieldKind;
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(qtext(ui::texts::settingsTitle));

    auto* layout = new QFormLayout(this);
    // A number field without a label stands in the row of the one before.
    QHBoxLayout* row = nullptr;
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < ui::settingsFields.size(); ++i) {
        const ui::SettingsFieldText& field = ui::settingsFields[i];
        const ui::SettingsDialogModel::Range range = model_.range(field.field);
        const int value = model_.value(field.field);
        QWidget* control = nullptr;
        switch (field.kind) {
        case Kind::number: {
            auto* spin = new QSpinBox(this);
            // Range before value, as a spin box clamps what it is given; both before the connect,
            // so that filling the form does not call changed().
            spin->setRange(range.min, range.max);
            spin->setValue(value);
            connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) { changed(i, v); });
            // The first number field, or one after a list or check box, opens a row even without a
            // label, because those two reset row to null.
            if (!field.label.empty() || row == nullptr) {
                row = new QHBoxLayout;
                row->addStretch();
                auto* label = new QLabel(qtext(field.label), this);
                label->setBuddy(spin);
                layout->addRow(label, row);
            }
            // The stretch stays last: with it alone, count() is 1 and the spin box goes in at 0,
            // then the unit at 1; a second pair lands at 2 and 3.
            row->insertWidget(row->count() - 1, spin);
            row->insertWidget(row->count() - 1, new QLabel(qtext(field.unit), this));
            control = spin;
            break;
        }
        case Kind::list: {
            auto* list = new QComboBox(this);
            const std::vector<std::u16string> titles = ui::SettingsDialogModel::copyFormTitles();
            for (std::size_t f = 0; f < titles.size(); ++f) {
                // The item's data carries the copy form itself, while the model's value for this
                // field is the position in the list.
                list->addItem(qtext(titles[f]),
                              static_cast<int>(ui::SettingsDialogModel::copyForms[f]));
            }
            list->setCurrentIndex(value);
            connect(list, &QComboBox::currentIndexChanged, this,
                    [this, i](int v) { changed(i, v); });
            auto* label = new QLabel(qtext(field.label), this);
            label->setBuddy(list);
            layout->addRow(label, list);
            control = list;
            row = nullptr;
            break;
        }
        case Kind::check: {
            auto* box = new QCheckBox(qtext(field.label), this);
            box->setChecked(value != 0);
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) { changed(i, on ? 1 : 0); });
            layout->addRow(box);
            control = box;
            row = nullptr;
            break;
        }
        }
        // The findChild calls after the loop look the controls up by this name and by type; a name
        // that differs leaves the member null.
        control->setObjectName(qtext(field.name));
        control->setAccessibleName(qtext(field.accessibleName));
        control->setToolTip(qtext(model_.tooltip(field.field)));
        control->setEnabled(model_.enabled(field.field));
        // Chains the controls so that Tab follows the table's order.
        if (previous != nullptr) {
            setTabOrder(previous, control);
        }
        previous = control;
        controls_[i] = control;
    }
    dayHours = findChild<QSpinBox*>(QStringLiteral("dayHours"));
    dayMinutes = findChild<QSpinBox*>(QStringLiteral("dayMinutes"));
    copyForm = findChild<QComboBox*>(QStringLiteral("copyForm"));
    alwaysOnTop = findChild<QCheckBox*>(QStringLiteral("alwaysOnTop"));
    keepTape = findChild<QCheckBox*>(QStringLiteral("keepTape"));
    speakResults = findChild<QCheckBox*>(QStringLiteral("speakResults"));

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qtext(ui::texts::dialogOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(qtext(ui::texts::dialogCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// Stores the edit in the model first, then refreshes the number fields the model returns, so the
// ranges and values read below already reflect the edit.
void TSettingsDialog::changed(std::size_t index, int value) {
    for (const ui::SettingsField which : model_.setValue(ui::settingsFields[index].field, value)) {
        const ui::SettingsFieldText& field = ui::settingsField(which);
        if (field.kind != ui::SettingsFieldKind::number) {
            continue; // only a number field follows another
        }
        // The index comes from the entry's address, so settingsField must return a reference into
        // settingsFields itself, not to a copy.
        const auto i = static_cast<std::size_t>(&field - ui::settingsFields.data());
        // The cast holds because the constructor makes a QSpinBox for every field of kind number,
        // and other kinds were skipped above.
        auto* spin = static_cast<QSpinBox*>(controls_[i]);
        // Without this, setRange or setValue could emit valueChanged and enter changed() again in
        // the middle of the loop.
        const QSignalBlocker quiet(spin);
        const ui::SettingsDialogModel::Range range = model_.range(field.field);
        // The new range goes in first: with an old maximum of 10, a new value of 30 would be cut
        // to 10.
        spin->setRange(range.min, range.max);
        spin->setValue(model_.value(field.field));
    }
}

} // namespace movrelta
