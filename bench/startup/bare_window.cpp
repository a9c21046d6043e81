// The floor of the start-up benchmark: the least a window like the
// calculator can do. A Qt Widgets window of the calculator's size with one
// label in the displays' Japanese Gothic, a line edit and a push button, so
// that it loads the font stack (font configuration, shaping, a Japanese and
// a Latin font) and the style that any such window needs. Without
// "--floor" the window is empty.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.setFixedSize(413, 196);
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) {
        auto* label = new QLabel(QStringLiteral("   0日   0時   0分"), &window);
        QFont gothic(QStringLiteral("IPAGothic"));
        gothic.setPixelSize(19);
        label->setFont(gothic);
        label->move(8, 8);
        label->adjustSize();
        auto* edit = new QLineEdit(QStringLiteral("15"), &window);
        edit->setGeometry(132, 41, 273, 27);
        auto* button = new QPushButton(QStringLiteral("7"), &window);
        button->setGeometry(176, 74, 33, 25);
    }
    window.show();
    return app.exec();
}
