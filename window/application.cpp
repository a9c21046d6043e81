#include "window/application.h"

#include "ui/texts.h"
#include "window/accessibility.h"
#include "window/iconpixels.h"
#include "window/pasteguard.h"
#include "window/qtext.h"
#include "worktime/errors.h"

#include <QImage>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

namespace movrelta {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title is not made the application display name: on X11 Qt would
    // append that to every window caption ("... — Movrelta").
    installQtTranslations();
    installAccessibleActions();
    // The icon follows the window's first picture (notify), which does not
    // need it: on X11, a third of a megabyte to send to the server before
    // the window could be shown. A window that
    // starts minimised is not exposed: it gets its icon a few seconds later.
    QTimer::singleShot(iconDelayMs, this, &TApplication::setIcon);
}

void TApplication::setIcon() {
    if (!iconSet_) {
        iconSet_ = true;
        setWindowIcon(applicationIcon());
    }
}

void TApplication::installQtTranslations() {
    // The window speaks Japanese whatever the user's locale, so Qt's own
    // texts (the edit boxes' menu, the file dialog, standard buttons) do
    // too. The catalogue is mapped, not read: about 0.1 ms. Without it
    // (qt6-translations-l10n missing) they stay in English.
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
    } else {
        delete translator;
    }
}

QIcon applicationIcon() {
    QIcon icon;
    for (const IconPixels& image : iconPixels()) {
        // The pixels are the program's own: the image only points at them.
        icon.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(image.argb),
                                                 image.size, image.size, QImage::Format_ARGB32)));
    }
    return icon;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    if (!iconAsked_ && event->type() == QEvent::Expose) {
        // Handling the first exposure draws the window and puts it on the
        // screen; the icon comes next.
        iconAsked_ = true;
        QTimer::singleShot(0, this, &TApplication::setIcon);
    }
    if (guardPaste(receiver, event)) {
        return true;
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showError(std::current_exception());
        return true;
    }
}

QString TApplication::errorText(std::exception_ptr error) {
    return QString::fromStdU16String(errorBoxText(error));
}

void TApplication::showError(std::exception_ptr error) noexcept {
    try {
        // Modal for the whole application: the window is disabled while the
        // box is up, and usable again once it is dismissed.
        QMessageBox box(QMessageBox::Critical, qtext(ui::texts::appTitle), errorText(error),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        // The message may quote pasted text such as "<b>9</b>&amp;".
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (...) {
        // Showing the box failed (out of memory); nothing better is left.
    }
}

} // namespace movrelta
