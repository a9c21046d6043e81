#include "window/speaker.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace movrelta {

namespace {

class TNotice final : public QWidget {
public:
    explicit TNotice(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
    }

    QString sentence;
};

class NoticeAccessible final : public QAccessibleWidget {
public:
    explicit NoticeAccessible(TNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return static_cast<const TNotice*>(widget())->sentence;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* noticeAccessible(const QString& className, QObject* object) {
    // TNotice has no meta-object of its own: Qt asks for it as a QWidget.
    if (className == u"QWidget") {
        if (auto* notice = dynamic_cast<TNotice*>(object)) {
            return new NoticeAccessible(notice);
        }
    }
    return nullptr;
}

} // namespace

void TScreenReaderSpeaker::say(const std::u16string& sentence) {
    if (!QAccessible::isActive()) {
        return;
    }
    if (notice_ == nullptr) {
        QAccessible::installFactory(noticeAccessible);
        notice_ = new TNotice(&window_);
    }
    auto* notice = static_cast<TNotice*>(notice_);
    // Hidden first, so that showing it again is news even when the
    // sentence is the same as the last one.
    notice->hide();
    notice->sentence = QString::fromStdU16String(sentence);
    notice->show();
}

} // namespace movrelta
