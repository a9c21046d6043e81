/*
 * Builds the GDI fonts for a given DPI, each returned in a handle the caller owns. The display
 * font needs a face that is really installed, so the font list is searched on first use and the
 * answer kept for later calls. The other two take a fixed family or the system's own metrics.
 */
#include "win32/fonts.h"

#include "ui/layout.h"
#include "win32/wide.h"

#include <string>

namespace movrelta::win32::fonts {

namespace {

LOGFONTW logFont(const std::wstring& face, int pixels, UINT dpi, BYTE charset, BYTE pitch) {
    LOGFONTW font{};
    // Negative asks for the em height, positive would mean the cell height: 12 pixels at 144 DPI
    // give -18.
    font.lfHeight = -scale(pixels, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = charset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = pitch;
    // Copies at most 31 characters; the zeroed structure supplies the terminator.
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

struct Search {
    std::wstring found;
    bool fixedPitchOnly = false;
};

// Returning 1 continues the enumeration and 0 ends it, so the first face that passes wins. The
// mask keeps the pitch bits and drops the family: 0x31 gives 1, FIXED_PITCH.
int CALLBACK collect(const LOGFONTW* font, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                     LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    // "@" faces are the vertical-writing variants.
    if (font->lfFaceName[0] == L'@' ||
        (search.fixedPitchOnly && (font->lfPitchAndFamily & 0x3) != FIXED_PITCH)) {
        return 1;
    }
    search.found = font->lfFaceName;
    return 0;
}

// Empty when nothing matches. An empty `face` searches all families having `charset`; the
// enumeration requires a pitch of 0, so fixed pitch is checked in the callback.
std::wstring findFace(const wchar_t* face, BYTE charset, bool fixedPitchOnly) {
    HDC screen = GetDC(nullptr);
    Search search;
    search.fixedPitchOnly = fixedPitchOnly;
    LOGFONTW wanted = logFont(face, 0, 96, charset, 0);
    EnumFontFamiliesExW(screen, &wanted, collect, reinterpret_cast<LPARAM>(&search), 0);
    ReleaseDC(nullptr, screen);
    return search.found;
}

// Chosen once: enumerating every installed font is not cheap.
const std::wstring& displayFace() {
    static const std::wstring face = [] {
        for (const std::string_view family : ui::gothicFamilies) {
            const std::wstring wanted = wide(family);
            // Any character set will do here, since only the name is being looked up.
            if (!findFace(wanted.c_str(), DEFAULT_CHARSET, false).empty()) {
                return wanted;
            }
        }
        std::wstring any = findFace(L"", SHIFTJIS_CHARSET, true);
        // Nothing Japanese at all: the name still asks the font mapper for
        // its best fixed-pitch match.
        return any.empty() ? wide(ui::gothicFamilies.front()) : any;
    }();
    return face;
}

} // namespace

FontHandle form(int pixels, UINT dpi) {
    const LOGFONTW font = logFont(wide(ui::captionFamilies.front()), pixels, dpi, DEFAULT_CHARSET,
                                  DEFAULT_PITCH | FF_SWISS);
    return FontHandle(CreateFontIndirectW(&font));
}

FontHandle display(int pixels, UINT dpi) {
    const LOGFONTW font =
        logFont(displayFace(), pixels, dpi, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN);
    return FontHandle(CreateFontIndirectW(&font));
}

FontHandle message(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) ==
        0) {
        // Without the system's metrics the caption font stands in.
        return form(ui::fontOf(ui::FontRole::caption).pixels, dpi);
    }
    return FontHandle(CreateFontIndirectW(&metrics.lfMessageFont));
}

} // namespace movrelta::win32::fonts
