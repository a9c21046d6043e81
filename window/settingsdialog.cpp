#include "window/settingsdialog.h"

#include "ui/settings.h"
#include "ui/settingsfields.h"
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
    const std::u16string_view title = amountFormTitle(form);
    return QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size()));
}

TSettingsDialog::TSettingsDialog(const UserSettings& current, QWidget* parent)
    : QDialog(parent), current_(current) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(qtext(texts::settingsTitle));

    const DayLengthFields length = DayLengthFields::of(current.dayMinutes);
    dayHours = new QSpinBox(this);
    dayHours->setObjectName(QStringLiteral("dayHours"));
    dayHours->setRange(0, DayLengthFields::maxHours);
    dayMinutes = new QSpinBox(this);
    dayMinutes->setObjectName(QStringLiteral("dayMinutes"));
    dayMinutes->setRange(0, TWorkTime::minutesPerHour - 1);
    dayHours->setValue(length.hours);
    keepDayInRange();
    dayMinutes->setValue(length.minutes);
    connect(dayHours, &QSpinBox::valueChanged, this, [this] { keepDayInRange(); });

    auto* day = new QHBoxLayout;
    day->addWidget(dayHours);
    day->addWidget(new QLabel(qtext(texts::settingsHoursUnit), this));
    day->addWidget(dayMinutes);
    day->addWidget(new QLabel(qtext(texts::settingsMinutesUnit), this));
    day->addStretch();

    copyForm = new QComboBox(this);
    copyForm->setObjectName(QStringLiteral("copyForm"));
    for (const AmountForm form : allAmountForms) {
        copyForm->addItem(formTitle(form), static_cast<int>(form));
    }
    copyForm->setCurrentIndex(copyForm->findData(static_cast<int>(current.copyForm)));

    alwaysOnTop = new QCheckBox(qtext(texts::settingsAlwaysOnTop), this);
    alwaysOnTop->setObjectName(QStringLiteral("alwaysOnTop"));
    // Where the desktop does not allow it, the setting is kept for another
    // desktop but shown off.
    alwaysOnTop->setChecked(current.alwaysOnTop && canKeepAbove());
    if (!canKeepAbove()) {
        alwaysOnTop->setEnabled(false);
        alwaysOnTop->setToolTip(keepAboveRefused());
    }

    keepTape = new QCheckBox(qtext(texts::settingsKeepTape), this);
    keepTape->setObjectName(QStringLiteral("keepTape"));
    keepTape->setChecked(current.keepTape);

    speakResults = new QCheckBox(qtext(texts::settingsSpeakResults), this);
    speakResults->setObjectName(QStringLiteral("speakResults"));
    speakResults->setChecked(current.speakResults);

    // The names a screen reader says and the tooltips (ui/settingsfields.h).
    for (const SettingsFieldTexts& texts : settingsFieldTexts) {
        QWidget* field = fieldOf(texts.field);
        field->setAccessibleName(qtext(texts.accessibleName));
        if (!texts.tooltip.empty()) {
            field->setToolTip(qtext(texts.tooltip));
        }
    }

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qtext(texts::dialogOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(qtext(texts::dialogCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* dayLabel = new QLabel(qtext(texts::settingsDayLabel), this);
    dayLabel->setBuddy(dayHours);
    auto* formLabel = new QLabel(qtext(texts::settingsCopyFormLabel), this);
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

QWidget* TSettingsDialog::fieldOf(SettingsField field) const {
    switch (field) {
    case SettingsField::dayHours:
        return dayHours;
    case SettingsField::dayMinutes:
        return dayMinutes;
    case SettingsField::copyForm:
        return copyForm;
    case SettingsField::alwaysOnTop:
        return alwaysOnTop;
    case SettingsField::keepTape:
        return keepTape;
    case SettingsField::speakResults:
        break;
    }
    return speakResults;
}

void TSettingsDialog::keepDayInRange() {
    const int hours = dayHours->value();
    dayMinutes->setRange(DayLengthFields::minMinutes(hours), DayLengthFields::maxMinutes(hours));
}

UserSettings TSettingsDialog::settings() const {
    UserSettings settings = current_;
    settings.dayMinutes = DayLengthFields{dayHours->value(), dayMinutes->value()}.dayMinutes();
    settings.copyForm = static_cast<AmountForm>(copyForm->currentData().toInt());
    if (alwaysOnTop->isEnabled()) {
        settings.alwaysOnTop = alwaysOnTop->isChecked();
    }
    settings.keepTape = keepTape->isChecked();
    settings.speakResults = speakResults->isChecked();
    return settings;
}

} // namespace movrelta
