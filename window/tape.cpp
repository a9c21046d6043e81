#include "window/tape.h"

#include "store/settings.h"
#include "ui/tapeplace.h"
#include "window/frame.h"

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace movrelta {

TTape::TTape(QWidget& form)
    : form_(form), tape_(TapeStore::defaultDirectory(), *this), model_(list()) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { tape_.retry(); });
    tape_.follow(&model_);
}

TTape::~TTape() {
    tape_.follow(nullptr);
    if (window_ != nullptr) {
        savePlace();
    }
    delete window_;
    window_ = nullptr;
    // The tape's model then gives the rows still waiting a last short chance.
}

void TTape::retryAfter(std::chrono::milliseconds delay) {
    retry_.start(delay);
}

void TTape::statusChanged() {
    if (window_ != nullptr) {
        window_->updateStatus();
    }
}

void TTape::rowsAdded(const ui::TapeRowsAdded& added) {
    if (window_ != nullptr) {
        window_->showAdded(added);
    }
}

void TTape::awaitClosingOver() {
    QEventLoop loop;
    closing_ = &loop;
    loop.exec();
    closing_ = nullptr;
}

void TTape::closingOver() {
    if (closing_ != nullptr) {
        closing_->quit();
    }
}

void TTape::show() {
    if (window_ == nullptr) {
        window_ = new TTapeWindow(model_, tape_, &form_);
        // Kept a moment after the last move, so a drag writes the settings
        // once; a run that is killed keeps the place all the same.
        savePlaceSoon_ = new QTimer(this);
        savePlaceSoon_->setSingleShot(true);
        savePlaceSoon_->setInterval(300);
        connect(savePlaceSoon_, &QTimer::timeout, this, [this] { savePlace(); });
        window_->placeChanged = [this] {
            savePlaceSoon_->start();
        };
        placeWindow();
    }
    window_->show();
    window_->raise();
    tape_.opened();
}

void TTape::setKeptPlace(const QRect& place, std::optional<std::int32_t> scalePercent) {
    keptPlace_ = place;
    keptScale_ = scalePercent.value_or(this->scalePercent());
}

std::int32_t TTape::scalePercent() const {
    return ui::scalePercentOf(form_.devicePixelRatioF());
}

namespace {

WindowPlace placeOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

void TTape::placeWindow() {
    if (!canPlaceWindows()) {
        return; // the compositor places it, beside the calculator or not
    }
    // Qt's places are in device-independent pixels already. The tape's
    // frame is not known before it is shown: taken as thick as the
    // calculator's, and a pixel a unit of scale more, as a scaled frame's
    // sides are rounded.
    ui::TapePlaceRequest request;
    for (const QScreen* screen : QGuiApplication::screens()) {
        request.workAreas.push_back(placeOf(screen->availableGeometry()));
    }
    const QRect frame = form_.frameGeometry();
    request.owner = placeOf(frame);
    request.ownerArea =
        placeOf(form_.screen() != nullptr ? form_.screen()->availableGeometry() : frame);
    const int rounding = static_cast<int>(std::ceil(form_.devicePixelRatioF()));
    request.frameWidth = frame.width() - form_.width() + rounding;
    request.frameHeight = frame.height() - form_.height() + rounding;
    request.firstWidth = window_->width();
    request.firstHeight = window_->height();
    request.scalePercent = scalePercent();
    if (keptPlace_) {
        request.kept = ui::KeptTapePlace{placeOf(*keptPlace_), keptScale_};
    }
    const WindowPlace place = ui::placeTape(request);
    window_->resize(place.width, place.height);
    window_->move(place.x, place.y);
}

void TTape::savePlace() {
    if (!canPlaceWindows()) {
        return; // where the compositor put it, which it does not tell
    }
    const QRect place(window_->pos(), window_->size());
    std::optional<ui::KeptTapePlace> kept;
    if (keptPlace_) {
        kept = ui::KeptTapePlace{placeOf(*keptPlace_), keptScale_};
    }
    if (ui::tapePlaceChanged(placeOf(place), scalePercent(), kept) && keepPlace) {
        keptPlace_ = place;
        keptScale_ = scalePercent();
        keepPlace(place);
    }
}

} // namespace movrelta
