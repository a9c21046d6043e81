/*
 * Reads INI text into lines that remember their offsets, and changes single keys of the top-level
 * section while leaving the rest of the text as it was. A scanner cuts the text into logical
 * lines, iniLines turns these into headers and entries, and iniGeneralValues reduces them to the
 * values of the top-level section. withIniChanges turns the wanted changes into edits at those
 * offsets and applies them from the end backwards. It then reads its own result again and gives
 * nothing back unless the changed keys read as wanted and everything else reads as before.
 */
#include "store/ini.h"

#include "worktime/convert.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>

namespace movrelta {

namespace {

// The mark is skipped, not removed: offsets everywhere count from the start of the whole text,
// with the mark included.
std::size_t bomLength(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) {
        return isSpace(c) || c == '\v' || c == '\f';
    };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// `lower` must already be in lower case, as only `text` is converted. Only A to Z are folded, by
// adding 32 ('G' is 71, 'g' is 103).
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

// What one line holds, as offsets into the text.
struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t equals = std::string_view::npos;
};

// The lines of the text: leading white space and line ends skipped, a ";"
// outside quotes ends a line, a line end inside quotes does not; comment
// lines are passed over.
class Scanner {
public:
    Scanner(std::string_view text, std::size_t from) : text_(text), pos_(from) {}

    // Fills `line` with the next logical line, without its line end, and returns false only at the
    // end of the text. A quote that is never closed makes the line run to the end of the text.
    bool next(Span& line) {
        std::size_t i = pos_;
        while (i < text_.size() && isSpace(text_[i])) {
            ++i;
        }
        line.start = i;
        line.equals = std::string_view::npos;
        bool inQuotes = false;
        while (i < text_.size()) {
            const char c = text_[i++];
            if (c == '=') {
                if (line.equals == std::string_view::npos) {
                    line.equals = i - 1;
                }
            } else if (isLineBreak(c)) {
                if (i == line.start + 1) {
                    ++line.start;
                } else if (!inQuotes) {
                    // Steps back so that the line end is not part of the line; the next call skips
                    // it as white space.
                    --i;
                    break;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';') {
                // A ';' that opens a line starts a comment: the rest of the row and the white
                // space after it are skipped, and the line begins anew. This also covers what
                // follows a value: in `a=1;b=2` the first call ends before the ';' and the next
                // one starts on it, so `b=2` is passed over as comment.
                if (i == line.start + 1) {
                    while (i < text_.size() && !isLineBreak(text_[i])) {
                        ++i;
                    }
                    while (i < text_.size() && isSpace(text_[i])) {
                        ++i;
                    }
                    line.start = i;
                } else if (!inQuotes) {
                    --i;
                    break;
                }
            }
        }
        pos_ = i;
        line.length = i - line.start;
        return line.length > 0;
    }

private:
    std::string_view text_;
    std::size_t pos_;
};

// "%XX" and "%UXXXX" stand for a character; a key that comes out other
// than ASCII is none of ours (false).
bool unescapeKey(std::string_view key, std::string& name) {
    for (std::size_t i = 0; i < key.size();) {
        if (key[i] != '%' || i + 1 == key.size()) {
            name += key[i++];
            continue;
        }
        std::size_t first = i + 1;
        std::size_t digits = 2;
        // "%20" gives a space and "%U0041" gives 'A' (4 * 16 + 1 = 65). Only a capital U selects
        // the four-digit form.
        if (key[first] == 'U') {
            ++first;
            digits = 4;
        }
        unsigned value = 0;
        bool ok = first + digits <= key.size();
        for (std::size_t d = 0; ok && d < digits; ++d) {
            const std::optional<unsigned> digit =
                hexDigit(static_cast<unsigned char>(key[first + d]));
            ok = digit.has_value();
            value = value * 16 + digit.value_or(0);
        }
        // Without enough hex digits the '%' stands for itself, and reading goes on with the
        // character after it.
        if (!ok) {
            name += '%';
            ++i;
            continue;
        }
        if (value == 0 || value > 0x7f) {
            return false;
        }
        name += static_cast<char>(value);
        i = first + digits;
    }
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) > 0x7f; });
}

void chopTrailingBlanks(std::string& text, std::size_t limit) {
    while (text.size() > limit && isBlank(text.back())) {
        text.pop_back();
    }
}

// Quotes taken away (what is inside kept as it is), spaces and tabs around
// an unquoted value dropped; nullopt for a list.
std::optional<std::string> unescapeValue(std::string_view value) {
    std::string result;
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    std::size_t i = 0;
    std::size_t chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < value.size() && isBlank(value[i])) {
            ++i;
        }
        // Remembers how much of the result must survive the trimming at the end. For `  ab  ` the
        // limit is 0, and "ab  " is cut to "ab".
        chopLimit = result.size();
    };
    skipBlanks();
    while (i < value.size()) {
        const char c = value[i];
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
            }
        } else if (c == ',' && !inQuotes) {
            isList = true;
            result.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            // The search for the next quote or comma starts one further on, so a comma inside
            // quotes is taken as text and the loop still moves ahead.
            std::size_t j = i + 1;
            while (j < value.size() && value[j] != '"' && value[j] != ',') {
                ++j;
            }
            result.append(value.substr(i, j - i));
            i = j;
        }
    }
    if (isList) {
        return std::nullopt;
    }
    // One quoted part is enough to keep all trailing blanks, since they may have stood inside the
    // quotes.
    if (!quoted) {
        chopTrailingBlanks(result, chopLimit);
    }
    return result;
}

// Where the row of a line starts: back over the blanks before it.
std::size_t rowStart(std::string_view text, std::size_t at, std::size_t begin) {
    while (at > begin && isBlank(text[at - 1])) {
        --at;
    }
    return at;
}

// Just past the line break that ends the row `at` is in.
std::size_t rowEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && !isLineBreak(text[at])) {
        ++at;
    }
    if (at < text.size()) {
        // "\r\n" counts as one break, so no stray '\n' is left when a row is cut out.
        at += text.substr(at, 2) == "\r\n" ? std::size_t{2} : std::size_t{1};
    }
    return at;
}

bool changes(const std::vector<IniChange>& changes, std::string_view key) {
    return std::any_of(changes.begin(), changes.end(),
                       [&](const IniChange& change) { return change.key == key; });
}

// What the text says apart from the keys changed: every line but the
// top-level section's headers (which only say where it is) and the
// changed keys' entries.
std::vector<std::tuple<bool, bool, std::string, bool, std::optional<std::string>>>
meaningApartFrom(std::string_view text, const std::vector<IniChange>& changed) {
    // Offsets are left out, since edits shift them. The order of the lines is kept, so two texts
    // are equal only if the same lines follow in the same order.
    std::vector<std::tuple<bool, bool, std::string, bool, std::optional<std::string>>> meaning;
    for (IniLine& line : iniLines(text)) {
        if (line.header ? line.general
                        : line.general && line.nameRead && changes(changed, line.name)) {
            continue;
        }
        meaning.emplace_back(line.header, line.general, std::move(line.name), line.nameRead,
                             std::move(line.value));
    }
    return meaning;
}

} // namespace

std::vector<IniLine> iniLines(std::string_view text) {
    std::vector<IniLine> lines;
    const std::size_t begin = bomLength(text);
    Scanner scanner(text, begin);
    // Entries ahead of the first header belong to the top-level section, just as those under
    // [General] do.
    bool general = true;
    Span span;
    while (scanner.next(span)) {
        const std::string_view content = text.substr(span.start, span.length);
        IniLine line;
        line.start = rowStart(text, span.start, begin);
        line.end = rowEnd(text, span.start + span.length);
        if (content.front() == '[') {
            std::size_t close = content.find(']');
            // A header without its bracket is taken up to the end of the line. For `[ab]` the
            // bracket is at 3, and two characters from 1 on are the name.
            if (close == std::string_view::npos) {
                close = content.size();
            }
            line.header = true;
            line.name = trimmed(content.substr(1, close - 1));
            general = equalsIgnoringCase(line.name, "general");
            line.general = general;
            lines.push_back(std::move(line));
            continue;
        }
        // A line with neither a header nor a '=' gives no IniLine, but its text stays, as edits
        // touch only the ranges of known lines.
        if (span.equals == std::string_view::npos) {
            continue;
        }
        line.general = general;
        const std::string_view key = trimmed(text.substr(span.start, span.equals - span.start));
        line.nameRead = unescapeKey(key, line.name);
        if (!line.nameRead) {
            line.name = key;
        }
        const std::size_t contentEnd = span.start + span.length;
        // The two offsets frame the value as written, quotes included and outer blanks not, so a
        // new value replaces just that. They are equal for an empty value.
        line.valueStart = span.equals + 1;
        while (line.valueStart < contentEnd && isBlank(text[line.valueStart])) {
            ++line.valueStart;
        }
        line.valueEnd = contentEnd;
        while (line.valueEnd > line.valueStart && isBlank(text[line.valueEnd - 1])) {
            --line.valueEnd;
        }
        line.value = unescapeValue(text.substr(span.equals + 1, contentEnd - span.equals - 1));
        lines.push_back(std::move(line));
    }
    return lines;
}

IniValues iniGeneralValues(std::string_view text) {
    IniValues values;
    for (IniLine& line : iniLines(text)) {
        // When a key occurs more than once, the last one counts. A list stays in the map as a key
        // without a value.
        if (!line.header && line.general && line.nameRead) {
            values[line.name] = std::move(line.value);
        }
    }
    return values;
}

// A change with a value sets the key, one without removes it. The value is written as it stands,
// without quoting, and must read back as itself: `a,b`, `a;b` or a value with outer blanks fails
// the check at the end and gives nullopt.
std::optional<std::string> withIniChanges(std::string_view text,
                                          const std::vector<IniChange>& changes) {
    const std::vector<IniLine> lines = iniLines(text);
    const std::size_t begin = bomLength(text);
    // One "\r\n" anywhere is enough for new lines to end that way too.
    const std::string_view lineBreak = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";

    struct Edit {
        std::size_t from;
        std::size_t to;
        std::string with;
    };
    std::vector<Edit> edits;
    std::vector<const IniChange*> added;
    for (const IniChange& change : changes) {
        bool found = false;
        // Each occurrence of the key is edited, so no older duplicate comes back into effect when
        // the last one is removed.
        for (const IniLine& line : lines) {
            if (line.header || !line.general || !line.nameRead || line.name != change.key) {
                continue;
            }
            found = true;
            if (change.value) {
                edits.push_back({line.valueStart, line.valueEnd, *change.value});
            } else {
                edits.push_back({line.start, line.end, {}});
            }
        }
        if (!found && change.value) {
            added.push_back(&change);
        }
    }
    // Sorted, so that several new keys landing at the same place are joined in key order.
    std::sort(added.begin(), added.end(),
              [](const IniChange* a, const IniChange* b) { return a->key < b->key; });

    // The top-level section's keys: the first run of its entries, up to
    // the next header.
    const auto isEntry = [](const IniLine& line) {
        return !line.header && line.general;
    };
    const auto first = std::find_if(lines.begin(), lines.end(), isEntry);
    const auto last = std::find_if(first, lines.end(), [](const IniLine& l) { return l.header; });
    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [](const IniLine& l) { return l.header && l.general; });
    std::string block;
    std::map<std::size_t, std::string> insertions;
    for (const IniChange* change : added) {
        const std::string entry = change->key + "=" + *change->value + std::string(lineBreak);
        if (first == lines.end() && header == lines.end()) {
            block += entry;
            continue;
        }
        // After the last key before it, so a comment above a key stays
        // with that key; else where the section's keys start.
        std::size_t at = 0;
        if (first == lines.end()) {
            at = header->end;
        } else if (first != lines.begin() && std::prev(first)->header) {
            at = std::prev(first)->end;
        } else {
            at = first->start;
        }
        // The last smaller key decides, even if the entries are not sorted. With alpha and gamma
        // there, beta goes in after the row of alpha.
        for (auto line = first; line != last; ++line) {
            if (line->name < change->key) {
                at = line->end;
            }
        }
        std::string& inserted = insertions[at];
        // The last row may lack a line break: `b=2` added to `a=1` needs one first, or both would
        // run together on one row.
        if (inserted.empty() && at > begin && !isLineBreak(text[at - 1])) {
            inserted = lineBreak;
        }
        inserted += entry;
    }
    // Lines added after a line go in ahead of that line's own edits at the
    // same offset (a last value without a line end), so they stay after it.
    for (auto& [at, inserted] : insertions) {
        // For the text `a=` the new value of `a` and an added row both have offset 2. The row goes
        // in first, then the value at 2 pushes it back, which gives `a=1` and the new row below
        // it.
        edits.insert(edits.begin(), {at, at, std::move(inserted)});
    }
    // Reached only when the text has neither a top-level entry nor a [General] header, so there
    // are no other edits. The section goes ahead of everything but the byte order mark, with an
    // empty row before any text that follows.
    if (!block.empty()) {
        std::string section = "[General]" + std::string(lineBreak) + block;
        if (begin < text.size()) {
            section += lineBreak;
        }
        edits.push_back({begin, begin, std::move(section)});
    }

    // From the end, so each offset still holds; at one offset a line taken
    // out goes before a line added there.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        // Were the added row put in first, taking out the old line would cut into the new text, as
        // both start at the same offset.
        return std::tuple(a.from, a.to != a.from) > std::tuple(b.from, b.to != b.from);
    });
    std::string result(text);
    for (const Edit& edit : edits) {
        result.replace(edit.from, edit.to - edit.from, edit.with);
    }

    // Checked: the changed keys read as set, everything else as before.
    const IniValues values = iniGeneralValues(result);
    for (const IniChange& change : changes) {
        const auto found = values.find(change.key);
        // Reading a list back gives no value, which differs from the wanted one, so it fails as a
        // missing key does.
        if (change.value ? found == values.end() || found->second != change.value
                         : found != values.end()) {
            return std::nullopt;
        }
    }
    // Catches an edit that changes how its surroundings are read, such as a new value with an open
    // quote that swallows the lines after it.
    if (meaningApartFrom(result, changes) != meaningApartFrom(text, changes)) {
        return std::nullopt;
    }
    return result;
}

} // namespace movrelta
