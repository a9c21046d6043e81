#include "ui/tapewindow.h"

#include <utility>

namespace movrelta {

TapeWindowModel::TapeWindowModel(std::string directory, TapeWindowHost& host)
    : keeper_(std::move(directory)), host_(host) {
    // Rows that wait are written a moment later, never by waiting here.
    keeper_.retryLater = [this] {
        host_.retryAfter(keeper_.retryDelay());
    };
}

TapeWindowModel::~TapeWindowModel() {
    // The window is going: nothing more is told to it.
    keeper_.retryLater = nullptr;
    keeper_.noticeChanged = nullptr;
    keeper_.finish(closingGrace);
}

} // namespace movrelta
