// INI text as Qt's QSettings reads it, reduced to what a file with no "@"
// and no "\" can hold: lines, ";" comments, sections, keys with %XX
// escapes and values with quotes and commas (a value with a comma outside
// quotes is a list). Read for the keys of the top-level section
// ("[General]", or before any section), and changed in place: a change
// rewrites only the values it names, and every other byte of the text (other
// keys, comments, sections, line ends) stays as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {

// One line of an INI text that says something: a section's header or a
// key's entry. Blank lines, comments and lines without "=" are none.
// Offsets count bytes of the whole text.
struct IniLine {
    bool header = false;
    // A header that names the top-level section; an entry that lies in it.
    bool general = true;
    // A header: the section's name; an entry: its key, unescaped.
    std::string name;
    // False for an entry whose key is not plain ASCII once unescaped: a key
    // no program of ours writes, read as none.
    bool nameRead = true;
    // An entry's value, quotes taken away; nullopt for a list.
    std::optional<std::string> value;
    // The line from the start of its row (the blanks before it included)
    // to just past its line break (a comment after it included).
    std::size_t start = 0;
    std::size_t end = 0;
    // An entry's value as written, without the blanks around it.
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;

    friend bool operator==(const IniLine&, const IniLine&) = default;
};

std::vector<IniLine> iniLines(std::string_view text);

using IniValues = std::map<std::string, std::optional<std::string>, std::less<>>;

// Every key of the top-level section with its value (nullopt for a list);
// a key met again replaces the earlier value.
IniValues iniGeneralValues(std::string_view text);

// A key of the top-level section set to a value, or taken out (nullopt).
// Keys and values are plain: ASCII letters and digits, "-" and "_".
struct IniChange {
    std::string key;
    std::optional<std::string> value;
};

// `text` with `changes` made in its top-level section: each value of a key
// that is there replaced where it stands (every copy of it), a key taken
// out with its line, a new key put among the others in QSettings' order
// (or in a "[General]" section made first in the text); nothing else of
// the text changes. nullopt when the text cannot be changed so (a quote
// left open swallows what would be added): the caller writes it anew.
std::optional<std::string> withIniChanges(std::string_view text,
                                          const std::vector<IniChange>& changes);

} // namespace movrelta
