#include "calc/tapefile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace movrelta {

namespace {

bool isDivider(const TapeRecord& record) {
    return std::holds_alternative<TapeDivider>(record);
}

// What the rows before `first` of the calculation at `first` left: its
// rows with its identity, or the rows without one right before it.
std::optional<TapeLead> leadBefore(const std::vector<TapeRecord>& all, std::size_t first) {
    if (first == 0 || first >= all.size()) {
        return std::nullopt;
    }
    const std::uint64_t id = std::get<TapeRow>(all[first]).calculation;
    std::optional<TapeLead> lead;
    for (std::size_t i = 0; i < first; ++i) {
        const TapeRow* row = std::get_if<TapeRow>(&all[i]);
        if (id != 0) {
            if (row != nullptr && row->calculation == id) {
                lead = leadAfter(lead.value_or(TapeLead{}), *row);
            }
        } else if (row == nullptr) {
            lead.reset();
        } else if (row->calculation == 0) {
            lead = leadAfter(lead.value_or(TapeLead{}), *row);
        }
    }
    return lead;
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
    contents.lead = leadBefore(all, static_cast<std::size_t>(first - all.begin()));
    return contents;
}

std::vector<TapeRecord> groupCalculations(const std::vector<TapeRecord>& records) {
    // Each calculation's rows, in the order their first rows came.
    std::vector<std::vector<TapeRecord>> groups;
    std::unordered_map<std::uint64_t, std::size_t> byId;
    // The group rows without an identity join: until the next divider.
    std::optional<std::size_t> plain;
    for (const TapeRecord& record : records) {
        const TapeRow* row = std::get_if<TapeRow>(&record);
        if (row == nullptr) {
            plain.reset();
            continue;
        }
        std::optional<std::size_t>* slot = &plain;
        std::optional<std::size_t> found;
        if (row->calculation != 0) {
            if (const auto it = byId.find(row->calculation); it != byId.end()) {
                found = it->second;
            }
            slot = &found;
        }
        if (!*slot) {
            *slot = groups.size();
            groups.emplace_back();
            if (row->calculation != 0) {
                byId.emplace(row->calculation, groups.size() - 1);
            }
        }
        groups[**slot].push_back(record);
    }
    std::vector<TapeRecord> grouped;
    grouped.reserve(records.size());
    for (std::vector<TapeRecord>& group : groups) {
        if (!grouped.empty()) {
            grouped.emplace_back(TapeDivider{});
        }
        grouped.insert(grouped.end(), group.begin(), group.end());
    }
    if (!grouped.empty() && !records.empty() && isDivider(records.back())) {
        grouped.emplace_back(TapeDivider{});
    }
    return grouped;
}

std::vector<std::size_t> findCalculation(const std::vector<TapeRecord>& records,
                                         const std::vector<TapeRow>& copy) {
    std::vector<std::size_t> at;
    if (copy.empty()) {
        return at;
    }
    if (const std::uint64_t id = copy.front().calculation; id != 0) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TapeRow* row = std::get_if<TapeRow>(&records[i]);
            if (row != nullptr && row->calculation == id) {
                at.push_back(i);
            }
        }
        return at;
    }
    at.resize(copy.size());
    std::size_t end = records.size();
    for (std::size_t k = copy.size(); k-- > 0;) {
        do {
            if (end == 0) {
                return {};
            }
            --end;
        } while (!(std::holds_alternative<TapeRow>(records[end]) &&
                   std::get<TapeRow>(records[end]) == copy[k]));
        at[k] = end;
    }
    return at;
}

void replaceTapeRowsAt(std::vector<TapeRecord>& records, const std::vector<std::size_t>& at,
                       const std::vector<TapeRow>& rows, std::optional<std::size_t> after) {
    std::vector<TapeRecord> replaced;
    replaced.reserve(records.size() + rows.size() + 2);
    if (at.empty()) {
        // A calculation of its own: after the record given and the divider
        // that follows it, if any.
        std::size_t place = 0;
        if (after) {
            place = *after + 1;
            if (place < records.size() && isDivider(records[place])) {
                ++place;
            }
        }
        const auto split = records.begin() + static_cast<std::ptrdiff_t>(place);
        replaced.assign(records.begin(), split);
        if (!replaced.empty() && !isDivider(replaced.back()) && !rows.empty()) {
            replaced.emplace_back(TapeDivider{});
        }
        replaced.insert(replaced.end(), rows.begin(), rows.end());
        if (split != records.end() && !isDivider(*split) && !rows.empty()) {
            replaced.emplace_back(TapeDivider{});
        }
        replaced.insert(replaced.end(), split, records.end());
        records = std::move(replaced);
        return;
    }
    std::size_t next = 0; // the next of `at`
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == at.front()) {
            replaced.insert(replaced.end(), rows.begin(), rows.end());
        }
        if (next < at.size() && i == at[next]) {
            ++next;
        } else {
            replaced.push_back(std::move(records[i]));
        }
    }
    records = std::move(replaced);
}

bool replaceTapeRows(std::vector<TapeRecord>& records, const std::vector<TapeRow>& before,
                     const std::vector<TapeRow>& after) {
    const std::vector<std::size_t> at = findCalculation(records, before);
    if (at.empty() || at.size() != before.size()) {
        return false;
    }
    for (std::size_t k = 0; k < at.size(); ++k) {
        if (std::get<TapeRow>(records[at[k]]) != before[k]) {
            return false;
        }
    }
    replaceTapeRowsAt(records, at, after);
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
