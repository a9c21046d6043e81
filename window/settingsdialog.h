// TSettingsDialog: the settings dialog as Qt draws the shared model
// (ui/settingsdialog.h): its fields, texts, ranges and rules are the
// model's, which hears every change. It only edits a UserSettings; what
// the dialog holds is applied when the user presses OK.
#pragma once

#include "store/settings.h"
#include "ui/settingsdialog.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QSpinBox;

namespace movrelta {

class TSettingsDialog : public QDialog {
public:
    TSettingsDialog(ui::SettingsDialogModel model, QWidget* parent);

    // The settings with the dialog's fields in place of the current ones.
    UserSettings settings() const { return model_.chosen(); }
    const ui::SettingsDialogModel& model() const { return model_; }

    QSpinBox* dayHours = nullptr;
    QSpinBox* dayMinutes = nullptr;
    QComboBox* copyForm = nullptr;
    QCheckBox* alwaysOnTop = nullptr;
    QCheckBox* keepTape = nullptr;
    QCheckBox* speakResults = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    // The user changed the field at `index` (ui::settingsFields'): the
    // model hears it, and the other fields show what it made of them.
    void changed(std::size_t index, int value);

    ui::SettingsDialogModel model_;
    std::array<QWidget*, ui::settingsFields.size()> controls_{};
};

} // namespace movrelta
