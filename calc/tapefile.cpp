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
    auto isRow = [](const TapeRecord& record, const TapeRow& row) {
        const TapeRow* kept = std::get_if<TapeRow>(&record);
        return kept != nullptr && *kept == row;
    };
    // Each row found from the end. Where another window's records came
    // between them, the new rows stand where the first stood, the other
    // window's records after them.
    std::vector<std::size_t> found(before.size());
    std::size_t end = records.size();
    for (std::size_t k = before.size(); k-- > 0;) {
        do {
            if (end == 0) {
                return false;
            }
            --end;
        } while (!isRow(records[end], before[k]));
        found[k] = end;
    }
    std::vector<TapeRecord> replaced;
    replaced.reserve(records.size() - before.size() + after.size());
    std::size_t next = 0; // the next of `found`
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == found.front()) {
            replaced.insert(replaced.end(), after.begin(), after.end());
        }
        if (next < found.size() && i == found[next]) {
            ++next;
        } else {
            replaced.push_back(std::move(records[i]));
        }
    }
    records = std::move(replaced);
    return true;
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
