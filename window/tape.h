// TTape ties the tape's pieces together for TForm1: the list the
// calculator feeds and its store on disk (ui/tapewindow.h), the model
// over the list, and the tape window, built on first open.
#pragma once

#include "ui/tapeplace.h"
#include "ui/tapewindow.h"
#include "window/tapemodel.h"
#include "window/tapewindow.h"

#include <QEventLoop>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace movrelta {

class TTape final : public QObject, private ui::TapeWindowHost {
public:
    // The tape of the calculator window `form`. Reads nothing yet: the kept
    // tape is read once the session hears the form is on the screen
    // (ui::Session::shown), when the window first opens, or at the first
    // record.
    explicit TTape(QWidget& form);
    ~TTape() override;

    TTape(const TTape&) = delete;
    TTape& operator=(const TTape&) = delete;

    // What the calculator reports rows to.
    TapeList& list() { return tape_.list(); }
    TTapeModel& model() { return model_; }
    // Null until first opened.
    TTapeWindow* window() const { return window_; }

    // Opens the tape window beside the form, or raises it.
    void show();

    // Whether the tape is kept (UserSettings::keepTape), as the settings
    // say at start (on until told).
    void useSaving(bool on) { keeper().useSaving(on); }
    bool saving() const { return keeper().saving(); }
    // The user changes it: switching it on writes the tape as it is now,
    // switching it off deletes the kept file.
    void setSaving(bool on) { keeper().setSaving(on); }

    // The tape window's place kept from an earlier run at a scale of
    // `scalePercent` (the one now when not told), used where ui/tapeplace.h
    // allows, and who keeps it when it changes (the user settings).
    void setKeptPlace(const QRect& place, std::optional<std::int32_t> scalePercent = std::nullopt);
    const std::optional<QRect>& keptPlace() const { return keptPlace_; }
    std::function<void(const QRect&)> keepPlace;
    // The screen's scale in percent, as a kept place is told.
    std::int32_t scalePercent() const;

    // The smallest tape window a kept place can ask for.
    static constexpr QSize minimumSize{ui::tapeMinimumSize.width, ui::tapeMinimumSize.height};

    void ensureLoaded() { keeper().ensureLoaded(); }

    // The tape's model is closing (ui::Session::closing said so): an event
    // loop of its own runs this tape's timer for the last grace of the
    // rows still waiting, and ends when the model says it is over.
    void awaitClosingOver();

    // The tape window's model, which the session closes.
    ui::TapeWindowModel& windowModel() { return tape_; }
    // The corrections the window asks for (store/tapekeeper.h).
    TapeKeeper& keeper() { return tape_.keeper(); }
    const TapeKeeper& keeper() const { return tape_.keeper(); }
    void setCalculator(TCalculator* calculator) { keeper().setCalculator(calculator); }

private:
    // TapeWindowHost
    void retryAfter(std::chrono::milliseconds delay) override;
    void closingOver() override;
    void rowsAdded(const ui::TapeRowsAdded& added) override;
    void statusChanged() override;

    void placeWindow();
    void savePlace();

    QWidget& form_;
    std::optional<QRect> keptPlace_;
    std::int32_t keptScale_ = 100;
    ui::TapeWindowModel tape_;
    TTapeModel model_;
    TTapeWindow* window_ = nullptr;
    QTimer* savePlaceSoon_ = nullptr;
    // Tries again what waits for the tape's lock or the disk.
    QTimer retry_;
    // The event loop of awaitClosingOver(), while it runs.
    QEventLoop* closing_ = nullptr;
};

} // namespace movrelta
