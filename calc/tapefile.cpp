#include "calc/tapefile.h"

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
