#include "window/settingsdialog.h"

#include "ui/commands.h"
#include "ui/settings.h"
#include "ui/texts.h"
#include "window/frame.h"
#include "window/qtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace movrelta {

QString formTitle(AmountForm form) {
    return QString::fromStdU16String(ui::copyFormTitle(form));
}

namespace {

const ui::SettingsFieldText& field(ui::SettingsField which) {
    return ui::settingsField(which);
}

// A check box for `which`: its caption with the access key, its name and
// tooltip.
QCheckBox* checkBox(ui::SettingsField which, const char* name, bool checked, QWidget* parent) {
    const ui::SettingsFieldText& text = field(which);
    auto* box = new QCheckBox(qtext(text.label), parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(qtext(text.accessibleName));
    if (!text.tooltip.empty()) {
        box->setToolTip(qtext(text.tooltip));
    }
    box->setChecked(checked);
    return box;
}

} // namespace

TSettingsDialog::TSettingsDialog(const UserSettings& current, QWidget* parent)
    : QDialog(parent), model_(current, canKeepAbove()) {
    using ui::SettingsField;
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(qtext(ui::texts::settingsTitle));

    dayHours = new QSpinBox(this);
    dayHours->setObjectName(QStringLiteral("dayHours"));
    dayHours->setRange(ui::SettingsDialogModel::minHours, ui::SettingsDialogModel::maxHours);
    dayHours->setAccessibleName(qtext(field(SettingsField::dayHours).accessibleName));
    dayMinutes = new QSpinBox(this);
    dayMinutes->setObjectName(QStringLiteral("dayMinutes"));
    dayMinutes->setRange(0, TWorkTime::minutesPerHour - 1);
    dayMinutes->setAccessibleName(qtext(field(SettingsField::dayMinutes).accessibleName));
    dayHours->setValue(model_.hours);
    keepDayInRange();
    dayMinutes->setValue(model_.minutes);
    connect(dayHours, &QSpinBox::valueChanged, this, [this] { keepDayInRange(); });

    auto* day = new QHBoxLayout;
    day->addWidget(dayHours);
    day->addWidget(new QLabel(qtext(field(SettingsField::dayHours).unit), this));
    day->addWidget(dayMinutes);
    day->addWidget(new QLabel(qtext(field(SettingsField::dayMinutes).unit), this));
    day->addStretch();

    copyForm = new QComboBox(this);
    copyForm->setObjectName(QStringLiteral("copyForm"));
    copyForm->setAccessibleName(qtext(field(SettingsField::copyForm).accessibleName));
    for (const AmountForm form : ui::SettingsDialogModel::copyForms) {
        copyForm->addItem(formTitle(form), static_cast<int>(form));
    }
    copyForm->setCurrentIndex(copyForm->findData(static_cast<int>(model_.copyForm)));

    alwaysOnTop = checkBox(SettingsField::alwaysOnTop, "alwaysOnTop", model_.alwaysOnTop, this);
    if (!model_.alwaysOnTopEnabled()) {
        alwaysOnTop->setEnabled(false);
        alwaysOnTop->setToolTip(qtext(model_.alwaysOnTopTooltip()));
    }
    keepTape = checkBox(SettingsField::keepTape, "keepTape", model_.keepTape, this);
    speakResults = checkBox(SettingsField::speakResults, "speakResults", model_.speakResults, this);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qtext(ui::texts::dialogOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(qtext(ui::texts::dialogCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* dayLabel = new QLabel(qtext(field(SettingsField::dayHours).label), this);
    dayLabel->setBuddy(dayHours);
    auto* formLabel = new QLabel(qtext(field(SettingsField::copyForm).label), this);
    formLabel->setBuddy(copyForm);

    auto* layout = new QFormLayout(this);
    layout->addRow(dayLabel, day);
    layout->addRow(formLabel, copyForm);
    layout->addRow(alwaysOnTop);
    layout->addRow(keepTape);
    layout->addRow(speakResults);
    layout->addRow(buttons);
    setTabOrder(dayHours, dayMinutes);
    setTabOrder(dayMinutes, copyForm);
    setTabOrder(copyForm, alwaysOnTop);
    setTabOrder(alwaysOnTop, keepTape);
    setTabOrder(keepTape, speakResults);
}

void TSettingsDialog::keepDayInRange() {
    model_.hours = dayHours->value();
    dayMinutes->setRange(model_.minMinutes(), model_.maxMinutes());
}

UserSettings TSettingsDialog::settings() const {
    ui::SettingsDialogModel model = model_;
    model.hours = dayHours->value();
    model.minutes = dayMinutes->value();
    model.copyForm = static_cast<AmountForm>(copyForm->currentData().toInt());
    model.alwaysOnTop = alwaysOnTop->isChecked();
    model.keepTape = keepTape->isChecked();
    model.speakResults = speakResults->isChecked();
    return model.chosen();
}

} // namespace movrelta
