// The baselines for the start-up benchmark: the least a Qt Widgets program
// does to show a window of the calculator's size. With "--label" it also
// shows one line of Japanese text, so that it loads the font stack (font
// configuration, shaping, a Japanese font) that any window with text needs.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.setFixedSize(413, 196);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        auto* label = new QLabel(QStringLiteral("   0日   0時   0分"), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
