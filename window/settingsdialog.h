// TSettingsDialog: the settings dialog as Qt draws the shared model
// (ui/settingsdialog.h): its fields, texts, ranges and rules are the
// model's. It only edits a UserSettings; what the dialog holds is applied
// when the user presses OK.
#pragma once

#include "store/settings.h"
#include "ui/settingsdialog.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QSpinBox;

namespace movrelta {

// The name of a copy form as the menu and the dialog show it, with an
// example: "時:分（7:45）".
QString formTitle(AmountForm form);

class TSettingsDialog : public QDialog {
public:
    TSettingsDialog(const UserSettings& current, QWidget* parent);

    // The settings with the dialog's fields in place of the current ones.
    UserSettings settings() const;

    QSpinBox* dayHours = nullptr;
    QSpinBox* dayMinutes = nullptr;
    QComboBox* copyForm = nullptr;
    QCheckBox* alwaysOnTop = nullptr;
    QCheckBox* keepTape = nullptr;
    QCheckBox* speakResults = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void keepDayInRange();

    ui::SettingsDialogModel model_;
};

} // namespace movrelta
