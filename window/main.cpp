// Starts Movrelta: the application object, the main window and
// the event loop, which ends when the window is closed.
#include "ui/version.h"
#include "window/application.h"
#include "window/form1.h"
#include "window/frame.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#if defined(__ELF__)
// The version record, readable with `readelf -p .movrelta.version movrelta`.
[[gnu::used, gnu::section(".movrelta.version")]] const char versionRecord[] =
    "FileVersion=" MOVRELTA_FILE_VERSION_TEXT "\0ProductVersion=" MOVRELTA_PRODUCT_VERSION_TEXT;
#endif

bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// The program as it was started, to be typed again: a path after
// scripts/run.sh, the bare name when found on PATH; quoted for a shell
// where it needs to be.
std::string startedAs(const char* argv0) {
    const std::string name = argv0 != nullptr && *argv0 != '\0' ? argv0 : "movrelta";
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._-+=,") == std::string::npos) {
        return name;
    }
    std::string quoted = "'";
    for (const char c : name) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

QtMessageHandler qtHandler = nullptr;

// While the application object opens its platform: a platform that cannot
// be opened (a Wayland compositor that is gone, say) ends the program with
// one line and status 1 instead of Qt's abort and core dump.
void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    const QString line = message.section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr, "movrelta: cannot open the window: %s\n", line.toLocal8Bit().constData());
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "movrelta: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                     "are not set).\nStart it from a desktop session, or under a virtual "
                     "display: xvfb-run -a %s\n",
                     startedAs(argc > 0 ? argv[0] : nullptr).c_str());
        return 1;
    }
    // Qt would abort with a core dump on a display it cannot open.
    if (const std::optional<std::string> problem = movrelta::unreachableDisplay()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }

    // Qt's own command-line options are not offered: every argument but
    // "-rpn" is ignored, so the application object sees the program name only.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    qtHandler = qInstallMessageHandler(startupMessage);
    movrelta::TApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(qtHandler);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.movrelta.Movrelta"));
    QCoreApplication::setApplicationVersion(QLatin1String(movrelta::version::product));

    movrelta::TForm1 form(arguments);
    form.show();
    const int status = app.exec();
    // The tape lets go of the calculator; rows another window's lock held
    // back get their last second.
    form.closeSession();
    return status;
}
