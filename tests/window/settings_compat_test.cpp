// The settings file as the window read and wrote it with QSettings before
// the reader moved to store/: the Qt-free reader must read every text the
// same as QSettings did, and QSettings must read what the new writer
// writes, which is byte for byte what QSettings wrote.
#include "store/settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace movrelta;

namespace {

// The reader as it was, on QSettings (a value of a file that is not ours
// is not read: over 64 KiB, or with "@" or "\" in it).
std::optional<QString> oldText(const QSettings& store, const QString& key) {
    // A key that is absent gives an invalid QVariant, and a value with an unquoted comma gives a
    // string list. Both reach the default branch and count as no value, so dayMinutes=480,500
    // reads as if the key were not there.
    const QVariant value = store.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toString().trimmed();
    default:
        return std::nullopt;
    }
}

// Gives a number only when the whole trimmed text is plain ASCII digits with an optional leading
// minus and the result lies in low to high, both ends included. Everything else is nullopt, so the
// caller picks the fallback.
std::optional<std::int32_t> oldInteger(const QSettings& store, const QString& key, int low,
                                       int high) {
    const std::optional<QString> value = oldText(store, key);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    // Stricter than toInt, which would take a plus sign: +300 is refused here. A minus counts only
    // in first place and with something after it, so -0 passes and gives 0, while a lone - is
    // refused. Leading zeros are fine: 007 gives 7.
    for (qsizetype i = 0; i < value->size(); ++i) {
        const QChar c = value->at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'-' && value->size() > 1)) {
            return std::nullopt;
        }
    }
    // The digits may still not fit an int, as in the huge number row; toInt then clears ok and the
    // value is dropped.
    bool ok = false;
    const int number = value->toInt(&ok);
    if (!ok || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

UserSettings oldRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // One byte more than the limit is asked for, so a file of exactly 65536 bytes passes and a
    // longer one shows itself without being read whole.
    const QByteArray content = file.read(64 * 1024 + 1);
    // In QSettings' INI format an at sign starts a typed value such as @Invalid() and a backslash
    // starts an escape. One of either anywhere drops the whole file, so good keys beside it fall
    // back to defaults too.
    if (content.size() > 64 * 1024 || content.contains('@') || content.contains('\\')) {
        return {};
    }
    const QSettings store(path, QSettings::IniFormat);
    UserSettings settings;
    settings.dayMinutes = oldInteger(store, QStringLiteral("dayMinutes"), 1, 1440).value_or(465);
    // An absent key leaves the struct's own default, while a name that is present but unknown
    // becomes dhm.
    if (const auto form = oldText(store, QStringLiteral("copyForm"))) {
        settings.copyForm = formFromName(form->toStdString()).value_or(AmountForm::dhm);
    }
    // The two flags fall back in opposite directions, because an empty optional equals no string.
    // Only the exact text true turns alwaysOnTop on, and only the exact text false turns keepTape
    // off, so TRUE leaves the first off and False or 0 leaves the second on.
    settings.alwaysOnTop = oldText(store, QStringLiteral("alwaysOnTop")) == QStringLiteral("true");
    settings.keepTape = oldText(store, QStringLiteral("keepTape")) != QStringLiteral("false");
    const auto x = oldInteger(store, QStringLiteral("tapeX"), -1000000, 1000000);
    const auto y = oldInteger(store, QStringLiteral("tapeY"), -1000000, 1000000);
    const auto width = oldInteger(store, QStringLiteral("tapeWidth"), 1, 1000000);
    const auto height = oldInteger(store, QStringLiteral("tapeHeight"), 1, 1000000);
    // The place is taken whole or not at all: with tapeWidth=0 the width is out of range, and the
    // good x, y and height are dropped with it.
    if (x && y && width && height) {
        settings.tapePlace = WindowPlace{*x, *y, *width, *height};
    }
    return settings;
}

// QSettings caches what it read by file name, size and time: every text
// gets a file of its own.
QString writeText(const QTemporaryDir& dir, const QByteArray& text) {
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("s%1.ini").arg(++n));
    // The file is closed, and so flushed, when this goes out of scope on return; the caller can
    // open the path at once.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Text for a failed comparison. The buffer comes from qstrdup, and whoever receives it must free
// it with delete[], as QtTest does.
char* describe(const UserSettings& s) {
    QString text = QStringLiteral("day %1 form %2 top %3 keep %4")
                       .arg(s.dayMinutes)
                       .arg(static_cast<int>(s.copyForm))
                       .arg(s.alwaysOnTop)
                       .arg(s.keepTape);
    if (s.tapePlace) {
        text += QStringLiteral(" place %1,%2 %3x%4")
                    .arg(s.tapePlace->x)
                    .arg(s.tapePlace->y)
                    .arg(s.tapePlace->width)
                    .arg(s.tapePlace->height);
    }
    return qstrdup(text.toUtf8().constData());
}

} // namespace

namespace movrelta {
// Has to stand in the namespace of UserSettings, since QCOMPARE finds it there by
// argument-dependent lookup.
char* toString(const UserSettings& s) {
    return describe(s);
}
} // namespace movrelta

// Q_OBJECT in a .cpp file needs the .moc include at the end, after the class.
class SettingsCompatTest : public QObject {
    Q_OBJECT

private:
    // Shared by both tests and removed with the object. The prefixes s, qt- and ours- keep their
    // files apart.
    QTemporaryDir dir_;

private Q_SLOTS:
    // The rows hold input only. The expected settings are worked out by oldRead at run time, so a
    // new row needs just a name and a text.
    void readsLikeQSettings_data() {
        QTest::addColumn<QByteArray>("text");
        const auto add = [](const char* name, const QByteArray& text) {
            QTest::newRow(name) << text;
        };
        add("written", "[General]\nalwaysOnTop=true\ncopyForm=hours\ndayMinutes=480\n"
                       "keepTape=false\ntapeHeight=300\ntapeWidth=400\ntapeX=-20\ntapeY=15\n");
        add("defaults", "[General]\nalwaysOnTop=false\ncopyForm=dhm\ndayMinutes=465\n"
                        "keepTape=true\n");
        add("empty", "");
        add("crlf", "[General]\r\ndayMinutes=600\r\ncopyForm=hm\r\n");
        add("cr only", "[General]\rdayMinutes=600\rcopyForm=hm\r");
        add("no section", "dayMinutes=300\nalwaysOnTop=true\n");
        add("lower-case general", "[general]\ndayMinutes=300\n");
        add("other section", "[Window]\ndayMinutes=300\n[General]\ncopyForm=hm\n");
        add("percent general", "[%General]\ndayMinutes=300\n");
        add("section twice", "[General]\ndayMinutes=300\n[X]\na=1\n[General]\ndayMinutes=200\n");
        add("key twice", "[General]\ndayMinutes=300\ndayMinutes=200\n");
        add("spaces", "  [ General ]  \n  dayMinutes  =  300  \n\talwaysOnTop\t=\ttrue\t\n");
        add("quoted", "[General]\ndayMinutes=\"480\"\ncopyForm=\" hm \"\nkeepTape=\"false\"\n");
        add("quote inside", "[General]\ndayMinutes=4\"8\"0\n");
        add("quote open over lines", "[General]\ndayMinutes=\"48\n0\"\ncopyForm=hm\n");
        add("list", "[General]\ndayMinutes=480,500\nkeepTape=false,\n");
        add("quoted comma", "[General]\ndayMinutes=\"480,500\"\ncopyForm=\"hm\",\n");
        add("comment", "; a comment\n[General]\n;dayMinutes=100\ndayMinutes=300 ; more\n");
        add("comment no space", "[General]\ndayMinutes=300;x\ncopyForm=hm;\n");
        add("semicolon quoted", "[General]\ndayMinutes=\"3;00\"\ncopyForm=\"hm;\"\n");
        add("hash", "[General]\n#dayMinutes=100\ndayMinutes=300#\n");
        add("no equals", "[General]\ndayMinutes\ncopyForm=hm\n");
        add("empty value", "[General]\ndayMinutes=\nkeepTape=\nalwaysOnTop=\n");
        // %4D stands for M and %61 for a, so both keys name real settings once decoded.
        add("escaped key", "[General]\nday%4Dinutes=300\n%61lwaysOnTop=true\n");
        add("escaped key U", "[General]\n%U0064ayMinutes=300\n");
        add("bad escape", "[General]\nday%4inutes=300\n%ZZ=1\ncopyForm%=hm\n");
        add("case", "[General]\nDayMinutes=300\nKEEPTAPE=false\nalwaysontop=true\n");
        add("bom", "\xEF\xBB\xBF[General]\ndayMinutes=300\n");
        // The bytes are U+3000 and U+00A0, which QString::trimmed strips as well as ASCII blanks.
        add("unicode space", "[General]\ndayMinutes=300\xE3\x80\x80\ncopyForm=\xC2\xA0hm\n");
        add("unicode value", "[General]\ndayMinutes=３００\ncopyForm=時間\n");
        // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that h cannot finish.
        add("bad utf-8", "[General]\ndayMinutes=300\xFF\ncopyForm=\xC3hm\n");
        add("sign", "[General]\ndayMinutes=+300\ntapeX=-0\ntapeY=-\ntapeWidth=007\ntapeHeight=1\n");
        add("ranges", "[General]\ndayMinutes=1441\ntapeX=1000001\ntapeY=0\ntapeWidth=1\n"
                      "tapeHeight=1\n");
        add("range edges", "[General]\ndayMinutes=1440\ntapeX=-1000000\ntapeY=1000000\n"
                           "tapeWidth=1000000\ntapeHeight=1\n");
        add("huge number", "[General]\ndayMinutes=99999999999999999999999\n");
        add("zero width", "[General]\ntapeX=0\ntapeY=0\ntapeWidth=0\ntapeHeight=5\n");
        add("bools", "[General]\nalwaysOnTop=TRUE\nkeepTape=False\n");
        add("bool words", "[General]\nalwaysOnTop=1\nkeepTape=0\n");
        add("at", "[General]\ndayMinutes=300\ncopyForm=@Invalid()\n");
        add("backslash", "[General]\ndayMinutes=300\\\n0\n");
        add("unclosed section", "[General\ndayMinutes=300\n");
        add("section with junk", "[General] x\ndayMinutes=300\n");
        add("empty section", "[]\ndayMinutes=300\n");
        add("slash key", "[General]\n/dayMinutes=300\ncopyForm/=hm\n");
        add("slash section", "[General/]\ndayMinutes=300\n");
        add("equals in value", "[General]\ndayMinutes==300\ncopyForm=hm=\n");
        add("equals in quoted key", "[General]\n\"a=b\"=1\ndayMinutes=300\n");
        add("tab value", "[General]\ndayMinutes=\t300\t\n");
        add("vertical tab", "[General]\n\vdayMinutes\v=\v300\v\n");
        static const char withNul[] = "[General]\ndayMinutes=300\0\ncopyForm=hm\n";
        // The explicit size keeps the NUL in the middle, where a plain C string would end; the
        // minus one drops the literal's own terminator.
        add("nul", QByteArray(withNul, sizeof withNul - 1));
        // 70025 bytes, over the limit; the next row, with 60026, stays under it.
        add("long", "[General]\n" + QByteArray(70000, ' ') + "dayMinutes=300\n");
        add("nearly long", "[General]\n" + QByteArray(60000, ' ') + "\ndayMinutes=300\n");
    }

    void readsLikeQSettings() {
        QFETCH(QByteArray, text);
        const UserSettings old = oldRead(writeText(dir_, text));
        QCOMPARE(readSettingsText(
                     std::string_view(text.constData(), static_cast<std::size_t>(text.size()))),
                 old);
    }

    void writesWhatQSettingsWrote_data() {
        // The day also goes into the file names, so each row needs a different one.
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("place");
        QTest::newRow("day length only") << 480 << false;
        QTest::newRow("changed with place") << 1 << true;
    }

    void writesWhatQSettingsWrote() {
        QFETCH(int, day);
        QFETCH(bool, place);
        UserSettings settings;
        settings.dayMinutes = day;
        if (place) {
            settings.copyForm = AmountForm::hours;
            settings.alwaysOnTop = true;
            settings.keepTape = false;
            // x, width and height sit on the limits oldInteger accepts; a step beyond would lose
            // the place in the read back at the end.
            settings.tapePlace = WindowPlace{-1000000, 7, 1000000, 1};
        }
        const QString path = dir_.filePath(QStringLiteral("qt-%1.ini").arg(day));
        {
            // A setting at its default is not written.
            const UserSettings defaults;
            // QSettings writes its pending values when destroyed, so this block must end before
            // the file is read below.
            QSettings store(path, QSettings::IniFormat);
            if (settings.dayMinutes != defaults.dayMinutes) {
                store.setValue(QStringLiteral("dayMinutes"), settings.dayMinutes);
            }
            if (settings.copyForm != defaults.copyForm) {
                store.setValue(QStringLiteral("copyForm"),
                               QString::fromStdString(std::string(formName(settings.copyForm))));
            }
            if (settings.alwaysOnTop != defaults.alwaysOnTop) {
                store.setValue(QStringLiteral("alwaysOnTop"), settings.alwaysOnTop);
            }
            if (settings.keepTape != defaults.keepTape) {
                store.setValue(QStringLiteral("keepTape"), settings.keepTape);
            }
            if (settings.tapePlace) {
                store.setValue(QStringLiteral("tapeX"), settings.tapePlace->x);
                store.setValue(QStringLiteral("tapeY"), settings.tapePlace->y);
                store.setValue(QStringLiteral("tapeWidth"), settings.tapePlace->width);
                store.setValue(QStringLiteral("tapeHeight"), settings.tapePlace->height);
            }
        }
        QFile file(path);
        // Opened without the Text flag, so line ends are compared as they stand on disk.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromStdString(settingsText(settings)), file.readAll());

        const QString ours = dir_.filePath(QStringLiteral("ours-%1.ini").arg(day));
        QCOMPARE(writeUserSettingsFile(ours.toStdString(), settings), FileFault::none);
        // The other direction: what the new writer put on disk goes through QSettings and must
        // give back the same settings.
        QCOMPARE(oldRead(ours), settings);
    }
};

QTEST_GUILESS_MAIN(SettingsCompatTest)
#include "settings_compat_test.moc"
