// The application object: the program's one error handler.
// Event handlers of the window catch nothing; every click and typed key is
// run through TApplication::handle, which shows a failure in the error box
// (caption "Movrelta", error icon, OK) and lets the window go on. Exceptions
// never unwind through Qt's own frames this way. notify() is a last guard
// for anything thrown elsewhere inside event delivery.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>
#include <exception>
#include <utility>

namespace movrelta {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one event handler to its end; a failure ends it and is shown.
    template <class Handler> static void handle(Handler&& handler) noexcept {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            showError(std::current_exception());
        }
    }

    // The modal error box for a failure, with the text the user sees.
    static void showError(std::exception_ptr error) noexcept;
    static QString errorText(std::exception_ptr error);

private:
    static constexpr int iconDelayMs = 5000;

    void installQtTranslations();
    void setIcon();

    bool iconAsked_ = false;
    bool iconSet_ = false;
};

// The clock-and-calculator icon, in the sizes title bars and task bars use
// at scale factors 1 and 2 (the 100-pixel image doubled is 200).
QIcon applicationIcon();

} // namespace movrelta
