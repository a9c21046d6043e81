#include "window/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace movrelta::fonts {

namespace {

// Of the families asked for, those installed, in order (all of them when
// none is). Qt looks up a family that is missing through the font
// configuration's fallbacks before it tries the next one: the costliest
// font look-up of the start, and the font it would find is the next one
// installed anyway. Decided once; the list of installed families is read
// from memory.
QStringList installed(const QStringList& wanted) {
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString& family : wanted) {
        if (families.contains(family, Qt::CaseInsensitive)) {
            found.append(family);
        }
    }
    return found.isEmpty() ? wanted : found;
}

} // namespace

const QStringList& formFamilies() {
    // The Japanese item captions come from the displays' Gothic, so that
    // one Japanese font is loaded, not two.
    static const QStringList families = installed(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")});
    return families;
}

QFont form() {
    QFont font;
    font.setFamilies(formFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont japaneseCaption() {
    QFont font = form();
    // Where the Latin stand-in for Tahoma draws the captions, their every
    // character comes from the Gothic behind it. Asked for directly, the
    // Gothic draws the same pixels, and Qt needs no fallback font, no
    // fallback search for each script (kanji, kana) and no shaping across
    // two fonts.
    const QStringList& families = formFamilies();
    if (families.size() == 2 && families.at(0) == u"DejaVu Sans") {
        font.setFamilies({families.at(1)});
    }
    return font;
}

QFont display(int pixelSize) {
    static const QStringList families = installed(
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"),
         QStringLiteral("VL Gothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace movrelta::fonts
