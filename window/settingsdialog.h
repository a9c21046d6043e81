// TSettingsDialog: the settings dialog, one field for each setting a user
// chooses (the working-day length as hours and minutes by the shared
// DayLengthFields, ui/settings.h), its texts from ui/texts.h. It only edits
// a UserSettings; what the dialog holds is applied when the user presses
// OK.
#pragma once

#include "store/settings.h"
#include "ui/settingsfields.h"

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
    QWidget* fieldOf(SettingsField field) const;

    UserSettings current_;
};

} // namespace movrelta
