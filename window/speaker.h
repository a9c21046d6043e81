// Hands the sentences of ui/speech.h to a screen reader. Orca speaks a
// notification object when it is shown: the window keeps a 1 × 1 child
// without pixels of its own whose accessible role is a notification and
// whose name is the sentence, and hides and shows it again for each one.
// Nothing is made or sent while no assistive tool is listening.
#pragma once

#include "ui/speech.h"

#include <QWidget>

namespace movrelta {

class TScreenReaderSpeaker final : public ui::Speaker {
public:
    explicit TScreenReaderSpeaker(QWidget& window) : window_(window) {}

    void say(const std::u16string& sentence) override;

    // The notification object, once made.
    QWidget* notice() const { return notice_; }

private:
    QWidget& window_;
    QWidget* notice_ = nullptr;
};

} // namespace movrelta
