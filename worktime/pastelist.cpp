#include "worktime/pastelist.h"

#include "worktime/forms.h"
#include "worktime/worktime.h"

#include <string>

namespace movrelta {

namespace {

bool isLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// A cell's blanks; the tab separates cells.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || isLineBreak(c) || c == 0x00A0 || c == 0x3000;
}

// ASCII and full-width digits: a row without either holds no amount.
bool isDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19);
}

bool hasDigit(std::u16string_view text) {
    for (const char16_t c : text) {
        if (isDigit(c)) {
            return true;
        }
    }
    return false;
}

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// UTF-8 bytes of one UTF-16 unit (a surrogate pair makes four).
std::size_t utf8Bytes(char16_t c) {
    if (c < 0x80) {
        return 1;
    }
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) {
        return 2;
    }
    return 3;
}

// The line starting at `pos`, without its line end; `pos` moves past the
// line end (LF, CRLF or CR).
std::u16string_view nextLine(std::u16string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && !isLineBreak(text[pos])) {
        ++pos;
    }
    const std::u16string_view line = text.substr(start, pos - start);
    if (pos < text.size()) {
        pos += text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n' ? 2U : 1U;
    }
    return line;
}

std::u16string number(std::size_t n) {
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

} // namespace

ListRowError::ListRowError(std::size_t line, const Error& cause)
    : Error(number(line) + u" 行目 " + cause.message()), line_(line), cause_(cause.message()) {}

namespace {

std::u16string listErrorText(ListError::Reason reason) {
    switch (reason) {
    case ListError::Reason::tooManyRows:
        static_assert(maxListRows == 1000);
        return u"貼り付けられる表は 1,000 行までです";
    case ListError::Reason::tooLong:
        static_assert(maxListBytes == 64 * 1024);
        return u"貼り付けられる表は 64 KiB までです";
    case ListError::Reason::noRows:
        return u"貼り付けた表に時間の行がありません";
    }
    return {};
}

} // namespace

ListError::ListError(Reason reason) : Error(listErrorText(reason)), reason_(reason) {}

std::optional<std::int32_t> readListRow(std::u16string_view row, std::int32_t dayMinutes) {
    TWorkTime::checkDayMinutes(dayMinutes);
    if (!hasDigit(row)) {
        return std::nullopt;
    }
    std::u16string_view cells[4];
    std::size_t count = 0;
    for (std::size_t pos = 0; pos <= row.size();) {
        std::size_t tab = row.find(u'\t', pos);
        if (tab == std::u16string_view::npos) {
            tab = row.size();
        }
        const std::u16string_view cell = trimmed(row.substr(pos, tab - pos));
        if (!cell.empty()) {
            if (count == 4) {
                throw AmountError(trimmed(row));
            }
            cells[count++] = cell;
        }
        pos = tab + 1;
    }
    if (count == 1) {
        return readAmount(cells[0], dayMinutes);
    }
    const std::optional<std::int32_t> span =
        count <= 3 ? readCellSpan(cells[0], cells[1]) : std::nullopt;
    if (!span) {
        throw AmountError(trimmed(row));
    }
    return count == 3 ? wrapSub(*span, readAmount(cells[2], dayMinutes)) : *span;
}

PastedText readPaste(std::u16string_view text, std::int32_t dayMinutes) {
    if (text.empty()) {
        throw ClipboardError(ClipboardError::Reason::empty);
    }
    // One pass over at most maxListBytes: whether anything follows a line
    // break (a list), and whether the text is longer than a list may be.
    bool lineBreak = false;
    bool list = false;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size() && bytes <= maxListBytes; ++i) {
        bytes += utf8Bytes(text[i]);
        if (isLineBreak(text[i])) {
            lineBreak = true;
        } else if (lineBreak) {
            list = true;
        }
    }
    if (bytes > maxListBytes) {
        // A log or a file: refused before it is read. Without a line
        // break in its first part it is one amount, refused as too long.
        if (lineBreak) {
            throw ListError(ListError::Reason::tooLong);
        }
        return {false, {readPastedAmount(text, dayMinutes)}};
    }
    if (!list) {
        // One row as ever; a spreadsheet's row of cells is read as a row.
        const std::u16string_view line = trimmed(text);
        if (line.find(u'\t') == std::u16string_view::npos) {
            return {false, {readPastedAmount(text, dayMinutes)}};
        }
        const std::optional<std::int32_t> amount = readListRow(line, dayMinutes);
        if (!amount) {
            throw AmountError(text);
        }
        return {false, {*amount}};
    }

    std::size_t rows = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (hasDigit(nextLine(text, pos)) && ++rows > maxListRows) {
            throw ListError(ListError::Reason::tooManyRows);
        }
    }
    PastedText pasted{true, {}};
    pasted.amounts.reserve(rows);
    std::size_t line = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::u16string_view row = nextLine(text, pos);
        ++line;
        std::optional<std::int32_t> amount;
        try {
            amount = readListRow(row, dayMinutes);
        } catch (const Error& e) {
            throw ListRowError(line, e);
        }
        if (amount) {
            pasted.amounts.push_back(*amount);
        }
    }
    if (pasted.amounts.empty()) {
        throw ListError(ListError::Reason::noRows);
    }
    return pasted;
}

} // namespace movrelta
