#include "window/settingsdialog.h"

#include "window/frame.h"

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
    setWindowTitle(QStringLiteral("設定"));

    const int minutesPerHour = TWorkTime::minutesPerHour;
    dayHours = new QSpinBox(this);
    dayHours->setObjectName(QStringLiteral("dayHours"));
    dayHours->setRange(0, TWorkTime::maxDayMinutes / minutesPerHour);
    dayHours->setAccessibleName(QStringLiteral("1日の勤務時間（時間）"));
    dayMinutes = new QSpinBox(this);
    dayMinutes->setObjectName(QStringLiteral("dayMinutes"));
    dayMinutes->setRange(0, minutesPerHour - 1);
    dayMinutes->setAccessibleName(QStringLiteral("1日の勤務時間（分）"));
    dayHours->setValue(current.dayMinutes / minutesPerHour);
    keepDayInRange();
    dayMinutes->setValue(current.dayMinutes % minutesPerHour);
    connect(dayHours, &QSpinBox::valueChanged, this, [this] { keepDayInRange(); });

    auto* day = new QHBoxLayout;
    day->addWidget(dayHours);
    day->addWidget(new QLabel(QStringLiteral("時間"), this));
    day->addWidget(dayMinutes);
    day->addWidget(new QLabel(QStringLiteral("分"), this));
    day->addStretch();

    copyForm = new QComboBox(this);
    copyForm->setObjectName(QStringLiteral("copyForm"));
    copyForm->setAccessibleName(QStringLiteral("既定のコピー形式"));
    for (const AmountForm form : allAmountForms) {
        copyForm->addItem(formTitle(form), static_cast<int>(form));
    }
    copyForm->setCurrentIndex(copyForm->findData(static_cast<int>(current.copyForm)));

    alwaysOnTop = new QCheckBox(QStringLiteral("常に手前に表示(&T)"), this);
    alwaysOnTop->setObjectName(QStringLiteral("alwaysOnTop"));
    alwaysOnTop->setAccessibleName(QStringLiteral("常に手前に表示"));
    // Where the desktop does not allow it, the setting is kept for another
    // desktop but shown off.
    alwaysOnTop->setChecked(current.alwaysOnTop && canKeepAbove());
    if (!canKeepAbove()) {
        alwaysOnTop->setEnabled(false);
        alwaysOnTop->setToolTip(keepAboveRefused());
    }

    keepTape = new QCheckBox(QStringLiteral("テープを保存する(&S)"), this);
    keepTape->setObjectName(QStringLiteral("keepTape"));
    keepTape->setAccessibleName(QStringLiteral("テープを保存する"));
    keepTape->setToolTip(QStringLiteral("テープを次に起動したときにも表示します"));
    keepTape->setChecked(current.keepTape);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* dayLabel = new QLabel(QStringLiteral("1日の勤務時間(&D):"), this);
    dayLabel->setBuddy(dayHours);
    auto* formLabel = new QLabel(QStringLiteral("既定のコピー形式(&F):"), this);
    formLabel->setBuddy(copyForm);

    auto* layout = new QFormLayout(this);
    layout->addRow(dayLabel, day);
    layout->addRow(formLabel, copyForm);
    layout->addRow(alwaysOnTop);
    layout->addRow(keepTape);
    layout->addRow(buttons);
    setTabOrder(dayHours, dayMinutes);
    setTabOrder(dayMinutes, copyForm);
    setTabOrder(copyForm, alwaysOnTop);
    setTabOrder(alwaysOnTop, keepTape);
}

// Every choice the two boxes allow is a day of 1 to 1440 minutes: no
// minutes beside 24 hours, at least one beside 0 hours.
void TSettingsDialog::keepDayInRange() {
    const int hours = dayHours->value();
    const int maxHours = TWorkTime::maxDayMinutes / TWorkTime::minutesPerHour;
    dayMinutes->setRange(hours == 0 ? TWorkTime::minDayMinutes : 0,
                         hours == maxHours ? 0 : TWorkTime::minutesPerHour - 1);
}

UserSettings TSettingsDialog::settings() const {
    UserSettings settings = current_;
    settings.dayMinutes = dayHours->value() * TWorkTime::minutesPerHour + dayMinutes->value();
    settings.copyForm = static_cast<AmountForm>(copyForm->currentData().toInt());
    if (alwaysOnTop->isEnabled()) {
        settings.alwaysOnTop = alwaysOnTop->isChecked();
    }
    settings.keepTape = keepTape->isChecked();
    return settings;
}

} // namespace movrelta
