#include "window/tape.h"

#include "store/settings.h"
#include "window/frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <algorithm>

namespace movrelta {

TTape::TTape(QWidget& form)
    : form_(form), tape_(TapeStore::defaultDirectory(), *this), model_(list()) {
    keeper().noticeChanged = [this](const std::string&) {
        if (window_ != nullptr) {
            window_->updateStatus();
        }
    };
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { tape_.retry(); });
    form_.installEventFilter(this);
}

TTape::~TTape() {
    form_.removeEventFilter(this);
    keeper().noticeChanged = nullptr;
    if (window_ != nullptr) {
        savePlace();
    }
    delete window_;
    // The tape's model then gives the rows still waiting a last short chance.
}

void TTape::retryAfter(std::chrono::milliseconds delay) {
    retry_.start(delay);
}

bool TTape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::Paint) {
        // The window is on the screen: now read the kept tape, not before.
        form_.removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { ensureLoaded(); });
    }
    return QObject::eventFilter(watched, event);
}

void TTape::show() {
    ensureLoaded();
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
    // Once the list has laid out its rows: the newest in view.
    QTimer::singleShot(0, window_->list(), [list = window_->list()] { list->scrollToBottom(); });
}

void TTape::setKeptPlace(const QRect& place) {
    const QRect fit = fitted(place);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(place)) {
            keptPlace_ = fit;
            return;
        }
    }
    // On no screen now: only its size is kept, the window goes beside the
    // calculator.
    keptPlace_ = QRect(place.topLeft(), fit.size());
}

QRect TTape::fitted(const QRect& place) const {
    const QScreen* best = form_.screen();
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect covered = screen->availableGeometry().intersected(place);
        const qint64 area = qint64{covered.width()} * covered.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    if (best == nullptr) {
        return place;
    }
    const QRect area = best->availableGeometry();
    // The frame is not known before the window is shown: taken as thick as
    // the calculator's.
    const QSize frame = form_.frameGeometry().size() - form_.size();
    const WindowPlace fit = fitWindowPlace({place.x(), place.y(), place.width(), place.height()},
                                           {area.x(), area.y(), area.width(), area.height()},
                                           {0, 0, minimumSize.width(), minimumSize.height()},
                                           frame.width(), frame.height());
    return {fit.x, fit.y, fit.width, fit.height};
}

void TTape::placeWindow() {
    if (!canPlaceWindows()) {
        return; // the compositor places it, beside the calculator or not
    }
    if (keptPlace_) {
        // Where the user left it, fitted to the screen as it is now; beside
        // the calculator when that is on no screen now.
        const QRect place = fitted(*keptPlace_);
        window_->resize(place.size());
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(*keptPlace_)) {
                window_->move(place.topLeft());
                return;
            }
        }
    }
    // Beside the calculator (store/windowplace.h). The tape's frame is not
    // known before it is shown: taken as thick as the calculator's.
    const QRect frame = form_.frameGeometry();
    const QSize size = window_->size() + (frame.size() - form_.size());
    const QRect screen = form_.screen() != nullptr ? form_.screen()->availableGeometry() : frame;
    const WindowPlace beside =
        placeBeside({frame.x(), frame.y(), frame.width(), frame.height()}, size.width(),
                    size.height(), {screen.x(), screen.y(), screen.width(), screen.height()}, 8);
    window_->move(beside.x, beside.y);
}

void TTape::savePlace() {
    if (!canPlaceWindows()) {
        return; // where the compositor put it, which it does not tell
    }
    const QRect place(window_->pos(), window_->size());
    if (place != keptPlace_ && keepPlace) {
        keptPlace_ = place;
        keepPlace(place);
    }
}

} // namespace movrelta
