// TScaleDialog (結果の計算…): draws the shared dialog model (ui/scaledialog.h)
// with Qt widgets. It copies the fields into the model as the user types and
// shows the model's live line; OK applies through the model, Escape cancels.
#pragma once

#include "ui/scaledialog.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace movrelta {

class TScaleDialog : public QDialog {
public:
    TScaleDialog(ui::ScaleDialogModel model, QWidget* parent);

    const ui::ScaleDialogModel& model() const { return model_; }

    QLineEdit* times = nullptr;
    QLineEdit* divide = nullptr;
    QLineEdit* unit = nullptr;
    std::array<QRadioButton*, ui::ScaleDialogModel::modes.size()> modes{};
    QLabel* liveLine = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void update();
    void updateTabStop();

    ui::ScaleDialogModel model_;
    // The text fields in ui::scaleFields' order.
    std::array<QLineEdit*, ui::scaleFields.size()> fields_{};
    QButtonGroup* modeGroup_ = nullptr;
};

} // namespace movrelta
