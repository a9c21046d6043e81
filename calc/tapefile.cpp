#include "calc/tapefile.h"

#include <algorithm>
#include <cstddef>

namespace movrelta {

namespace {

bool isDivider(const TapeRecord& record) {
    return std::holds_alternative<TapeDivider>(record);
}

} // namespace

TapeFileContents readTapeFile(std::string_view text, std::size_t keepRows) {
    TapeFileContents contents;
    std::vector<TapeRecord> all;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            contents.tornTail = true;
            break;
        }
        std::optional<TapeRecord> record = decodeTapeRecord(text.substr(start, end - start));
        if (!record) {
            contents.damaged = true;
            return contents;
        }
        start = end + 1;
        if (isDivider(*record)) {
            // Two windows may both have marked the same boundary.
            if (!all.empty() && !isDivider(all.back())) {
                all.push_back(*record);
            }
            continue;
        }
        ++contents.rows;
        all.push_back(*record);
    }

    // The kept part begins at the keepRows-th row from the end.
    auto first = all.end();
    std::size_t kept = 0;
    while (first != all.begin() && kept < keepRows) {
        --first;
        if (!isDivider(*first)) {
            ++kept;
        }
    }
    while (first != all.end() && isDivider(*first)) {
        ++first;
    }
    contents.records.assign(first, all.end());
    return contents;
}

bool replaceTapeRows(std::vector<TapeRecord>& records, const std::vector<TapeRow>& before,
                     const std::vector<TapeRow>& after) {
    if (before.empty() || before.size() > records.size()) {
        return false;
    }
    for (std::size_t at = records.size() - before.size() + 1; at-- > 0;) {
        const bool match = std::equal(before.begin(), before.end(),
                                      records.begin() + static_cast<std::ptrdiff_t>(at),
                                      [](const TapeRow& row, const TapeRecord& record) {
                                          const TapeRow* kept = std::get_if<TapeRow>(&record);
                                          return kept != nullptr && *kept == row;
                                      });
        if (match) {
            const auto first = records.begin() + static_cast<std::ptrdiff_t>(at);
            records.erase(first, first + static_cast<std::ptrdiff_t>(before.size()));
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), after.begin(),
                           after.end());
            return true;
        }
    }
    return false;
}

std::string tapeFileLine(const TapeRecord& record) {
    std::string line = encodeTapeRecord(record);
    line += '\n';
    return line;
}

std::string tapeFileText(const std::vector<TapeRecord>& records) {
    std::string text;
    for (const TapeRecord& record : records) {
        text += tapeFileLine(record);
    }
    return text;
}

} // namespace movrelta
