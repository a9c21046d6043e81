#include "calc/tapefile.h"

#include "worktime/worktime.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace movrelta {

namespace {

bool isDivider(const TapeRecord& record) {
    return std::holds_alternative<TapeDivider>(record);
}

// What the rows before `first` of the calculation at `first` left: its
// rows with its identity, or the rows without one right before it, worked
// from `written` (what rows no longer in the file left before the file's
// first calculation) where the file's first row is one of them.
std::optional<TapeLead> leadBefore(const std::vector<TapeRecord>& all, std::size_t first,
                                   const std::optional<TapeLead>& written) {
    if (first >= all.size()) {
        return std::nullopt;
    }
    // The record at `first` must be a row: std::get throws on a divider, so the caller moves past
    // dividers first.
    const std::uint64_t id = std::get<TapeRow>(all[first]).calculation;
    const TapeRow* front = std::get_if<TapeRow>(&all.front());
    std::optional<TapeLead> lead;
    // `written` describes the calculation of the file's first row only. If the kept part starts in
    // another calculation, the fold starts from nothing. With `first` at 0 the loop below does not
    // run and `written` comes back unchanged.
    if (front != nullptr && front->calculation == id) {
        lead = written;
    }
    for (std::size_t i = 0; i < first; ++i) {
        const TapeRow* row = std::get_if<TapeRow>(&all[i]);
        if (id != 0) {
            // Rows with an identity are matched across dividers and other calculations' rows. If
            // rows 0, 1 and 2 share an identity and `first` is 2, the lead is row 0 and then row 1
            // folded in that order.
            if (row != nullptr && row->calculation == id) {
                lead = leadAfter(lead.value_or(TapeLead{}), *row);
            }
        } else if (row == nullptr) {
            // For rows without an identity a divider ends the run, so whatever was gathered before
            // it, `written` included, belongs to an earlier calculation. Rows that do have an
            // identity are passed over and do not end the run.
            lead.reset();
        } else if (row->calculation == 0) {
            lead = leadAfter(lead.value_or(TapeLead{}), *row);
        }
    }
    return lead;
}

constexpr std::string_view leadWord = "lead=";

// The modes a calculator leaves selected; any other counts as none.
constexpr std::array<int, 3> leadModes{rounding::down, rounding::up, rounding::none};

std::string encodeLead(const TapeLead& lead) {
    // The operator a row leaves waiting is its own key, "+" or "-", or
    // none after "=".
    const char ope = lead.ope == u'+' || lead.ope == u'-' ? static_cast<char>(lead.ope) : '=';
    const int mode =
        lead.mode == rounding::down || lead.mode == rounding::up ? lead.mode : rounding::none;
    // A result of 465 with "+" waiting, the entry flag off, rounding up, entry 30 and minute 30
    // gives "lead=465:+:0:up:30:30". decodeLead reads the six parts by position, so both must
    // change together.
    return std::string(leadWord) + std::to_string(lead.result) + ':' + ope + ':' +
           (lead.entflag ? '1' : '0') + ':' + std::string(tapeModeName(mode)) + ':' +
           std::to_string(lead.entry) + ':' + std::to_string(lead.minute);
}

// The word's text after "lead=", exactly as encodeLead writes it.
std::optional<TapeLead> decodeLead(std::string_view text) {
    const auto split = tapeWordParts<6>(text);
    if (!split) {
        return std::nullopt;
    }
    const auto& parts = *split;
    const auto result = readTapeNumber(parts[0]);
    const auto entry = readTapeNumber(parts[4]);
    const auto minute = readTapeNumber(parts[5]);
    // The name is turned back into a mode by comparing it with the name of each mode in the table,
    // so a mode missing there could be written but not read.
    const auto mode = std::find_if(leadModes.begin(), leadModes.end(),
                                   [&](int m) { return tapeModeName(m) == parts[3]; });
    // The length test on the operator has to come before parts[1][0] is read, because that part
    // may be empty.
    if (!result || !entry || !minute || mode == leadModes.end() || parts[1].size() != 1 ||
        std::string_view("+-=").find(parts[1][0]) == std::string_view::npos ||
        (parts[2] != "0" && parts[2] != "1")) {
        return std::nullopt;
    }
    TapeLead lead;
    lead.result = *result;
    lead.ope = parts[1][0] == '=' ? char16_t{0} : static_cast<char16_t>(parts[1][0]);
    lead.entflag = parts[2] == "1";
    lead.mode = *mode;
    lead.entry = *entry;
    lead.minute = *minute;
    return lead;
}

// The file's first line: a record, with the lead word after its own words
// or without. Nullopt for anything else.
std::optional<TapeRecord> decodeFirstLine(std::string_view line, std::optional<TapeLead>& written) {
    // The lead is looked for only in the last word, which is where tapeFileLine puts it.
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos || !line.substr(blank + 1).starts_with(leadWord)) {
        return decodeTapeRecord(line);
    }
    written = decodeLead(line.substr(blank + 1 + leadWord.size()));
    std::optional<TapeRecord> record = decodeTapeRecord(line.substr(0, blank));
    // A malformed lead refuses the whole line, which makes the reader report the file as damaged.
    // Ignoring it instead would silently restart the calculation from nothing.
    if (!written || !record || isDivider(*record)) {
        return std::nullopt;
    }
    return record;
}

// No record is written longer: a longer line is no record cut short.
constexpr std::size_t maxRecordLine = 1024;

// Whether a last line without its line end can be a record cut short: the
// start of "divider" or of a row's words, in the characters records are
// written in.
bool startsARecord(std::string_view fragment) {
    if (fragment.empty() || fragment.size() > maxRecordLine) {
        return false;
    }
    constexpr std::string_view divider = "divider";
    constexpr std::string_view rowWord = "row ";
    if (divider.starts_with(fragment)) {
        return true;
    }
    if (!fragment.starts_with(rowWord) && !rowWord.starts_with(fragment)) {
        return false;
    }
    return std::all_of(fragment.begin(), fragment.end(),
                       [](char c) { return c >= ' ' && c <= '~'; }) &&
           fragment.find("  ") == std::string_view::npos;
}

} // namespace

TapeFileContents readTapeFile(std::string_view text, std::size_t keepRows) {
    TapeFileContents contents;
    std::vector<TapeRecord> all;
    std::optional<TapeLead> written;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        std::optional<TapeRecord> record =
            start == 0 ? decodeFirstLine(line, written) : decodeTapeRecord(line);
        if (end == std::string_view::npos) {
            // A last line without its end is a whole record only when it
            // is written exactly as this program writes one: a record cut
            // short can still read as one (a stamp cut off costs only the
            // time). Any other is left out only where a write can have
            // been cut short: after a whole line, the start of a record.
            // Anything else (a file that is one line without its end, a
            // note) is not a tape, and is set aside whole.
            const bool exact =
                record && tapeFileLine(*record, start == 0 ? written : std::nullopt) ==
                              std::string(line) + '\n';
            if (!exact && start > 0 && startsARecord(line)) {
                contents.tornTail = true;
                break;
            }
            if (!exact) {
                record.reset();
            }
            contents.unended = exact;
        }
        if (!record) {
            contents.damaged = true;
            return contents;
        }
        start = end == std::string_view::npos ? text.size() : end + 1;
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
    contents.lead = leadBefore(all, static_cast<std::size_t>(first - all.begin()), written);
    return contents;
}

std::vector<TapeRecord> groupCalculations(const std::vector<TapeRecord>& records) {
    // Each calculation's rows, in the order their first rows came.
    std::vector<std::vector<TapeRecord>> groups;
    // Holds indexes into `groups`, not pointers, because adding a group may move the others.
    std::unordered_map<std::uint64_t, std::size_t> byId;
    // The group rows without an identity join: until the next divider.
    std::optional<std::size_t> plain;
    for (const TapeRecord& record : records) {
        const TapeRow* row = std::get_if<TapeRow>(&record);
        if (row == nullptr) {
            plain.reset();
            continue;
        }
        // `slot` points at the place that remembers this row's group: `plain` lasts from row to
        // row, while `found` is a copy for this row, so a new identity must also be stored in
        // `byId`. A1 B1 A2 comes out as A1 A2 divider B1.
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
    // The first row's identity stands for the whole copy. The result may be longer or shorter than
    // the copy if the file has changed, so callers that need an exact match compare sizes.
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
    // Matching backwards picks the latest occurrence: for a copy a b and records a b a, b is found
    // at 1 and a at 0. `end` drops before each test, so two equal rows in the copy need two
    // separate records.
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
        // Dividers are added only where a neighbour lacks one, and not at all when `rows` is
        // empty, so an empty replacement leaves the list as it was.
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
    // Works only if `at` ascends, since one cursor walks it alongside the records. For A1 B1 A2
    // with `at` 0 and 2 and rows X Y, the result is X Y B1.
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
    // A search by identity does not look at the rows' contents, so each one is compared here. This
    // finishes before anything is replaced, which keeps `records` untouched on failure.
    for (std::size_t k = 0; k < at.size(); ++k) {
        if (std::get<TapeRow>(records[at[k]]) != before[k]) {
            return false;
        }
    }
    replaceTapeRowsAt(records, at, after);
    return true;
}

std::string tapeFileLine(const TapeRecord& record, const std::optional<TapeLead>& lead) {
    std::string line = encodeTapeRecord(record);
    // A divider gets no lead because decodeFirstLine refuses a first line that has both.
    if (lead && !isDivider(record)) {
        line += ' ';
        line += encodeLead(*lead);
    }
    line += '\n';
    return line;
}

std::string tapeFileText(const std::vector<TapeRecord>& records,
                         const std::optional<TapeLead>& lead) {
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Only the first line is given the lead, as readTapeFile looks for one only at the start
        // of the text.
        text += tapeFileLine(records[i], i == 0 ? lead : std::nullopt);
    }
    return text;
}

} // namespace movrelta
