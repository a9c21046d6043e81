#include "window/fonts.h"

#include "ui/layout.h"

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
QStringList installed(std::span<const std::string_view> asked) {
    QStringList wanted;
    for (const std::string_view family : asked) {
        wanted.append(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
    }
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString& family : wanted) {
        if (families.contains(family, Qt::CaseInsensitive)) {
            found.append(family);
        }
    }
    return found.isEmpty() ? wanted : found;
}

// The captions' families: Tahoma where it is installed, which Windows
// completes with a Japanese font of its own; elsewhere a free Latin sans
// for the Latin captions and the displays' Gothic for the Japanese ones,
// so that one Japanese font is loaded, not two. Asked for separately, each
// draws exactly what the pair would, and Qt needs no fallback font, no
// fallback search for each script (kanji, kana) and no shaping across two
// fonts.
struct CaptionFamilies {
    QStringList latin;
    QStringList japanese;
};

const CaptionFamilies& captionFamilies() {
    static const CaptionFamilies families = [] {
        const QStringList found = installed(ui::captionFamilies);
        if (found.size() == 2 && found.at(0) == u"DejaVu Sans") {
            return CaptionFamilies{{found.at(0)}, {found.at(1)}};
        }
        return CaptionFamilies{found, found};
    }();
    return families;
}

QFont caption(const QStringList& families) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(ui::fontOf(ui::FontRole::caption).pixels);
    return font;
}

} // namespace

QFont form() {
    return caption(captionFamilies().latin);
}

QFont japaneseCaption() {
    return caption(captionFamilies().japanese);
}

QFont display(int pixelSize) {
    static const QStringList families = installed(ui::gothicFamilies);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace movrelta::fonts
