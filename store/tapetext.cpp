// The tape's lines as the kept file, the CSV and the tape window write them;
// their words belong to those files, so they stand here, not in ui/texts.h.
#include "store/tapetext.h"

#include "store/tapelist.h"
#include "worktime/forms.h"
#include "worktime/scale.h"
#include "worktime/worktime.h"

namespace movrelta {

namespace {

// Keeps the last two decimal digits, so 7 gives "07" and 123 gives "23". `n` must not be negative,
// since the remainders would then fall below u'0'.
std::u16string twoDigits(int n) {
    return {static_cast<char16_t>(u'0' + n / 10 % 10), static_cast<char16_t>(u'0' + n % 10)};
}

std::u16string clockText(const TapeTime& t) {
    return twoDigits(t.hour) + u':' + twoDigits(t.minute);
}

// The year is written without padding and the month and day with two digits. std::to_string gives
// plain ASCII here, so each char can be widened to char16_t on its own.
std::u16string dateText(const TapeTime& t) {
    std::u16string year;
    for (const char c : std::to_string(t.year)) {
        year.push_back(static_cast<char16_t>(c));
    }
    return year + u'/' + twoDigits(t.month) + u'/' + twoDigits(t.day);
}

bool sameDay(const TapeTime& a, const TapeTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

// A line past the end, a divider and a row without a time all give an empty text. For the others,
// the rows before `line` decide whether the date is shown as well.
std::u16string tapeTimeText(const std::deque<TapeRecord>& records, std::size_t line) {
    const TapeRow* row = line < records.size() ? std::get_if<TapeRow>(&records[line]) : nullptr;
    if (row == nullptr || !row->time) {
        return {};
    }
    // Shown in the zone the clock is in now, so that dates and times run
    // on after a change of zone; the file keeps the stamp as made.
    const TapeTime time = tapeTimeHere(*row->time);
    for (std::size_t at = line; at-- > 0;) {
        const TapeRow* before = std::get_if<TapeRow>(&records[at]);
        // Dividers and rows without a time are passed over. The nearest earlier row that has one
        // settles the question, so the search ends there whether or not its day matches.
        if (before != nullptr && before->time) {
            // Both stamps are converted before their days are compared, because two times on one
            // day in the zone they were made in can fall on different days in the zone shown.
            if (sameDay(tapeTimeHere(*before->time), time)) {
                return clockText(time);
            }
            break;
        }
    }
    return dateText(time) + u' ' + clockText(time);
}

// A scaling's factors are tried first, and only where both the present and the first recorded
// scaling are there. Otherwise the minutes in `original` decide, read with the row's own day
// length.
std::u16string tapeCorrectionText(const TapeRow& row) {
    constexpr std::u16string_view corrected = u"訂正済み、元の入力 ";
    if (row.scaling && row.originalScaling) {
        // A scaling's entry is its factors and rounding.
        return std::u16string(corrected) + scalingText(*row.originalScaling);
    }
    return row.original ? std::u16string(corrected) + tapeAmountText(*row.original, row.dayMinutes)
                        : std::u16string();
}

std::u16string tapeAmountText(std::int32_t minutes, std::int32_t dayMinutes) {
    std::u16string text = formatAmount(minutes, AmountForm::compact, dayMinutes);
    // Steps over a minus sign, so that "-0日5時0分" becomes "-5時0分". The comparison starts at the
    // first digit, which leaves "10日" whole, and with an empty text it starts at 0, which compare
    // allows.
    const std::size_t at = !text.empty() && text.front() == u'-' ? 1 : 0;
    if (text.compare(at, 2, u"0日") == 0) {
        text.erase(at, 2);
    }
    return text;
}

std::u16string tapeEntryText(const TapeRow& row) {
    return row.scaling ? scalingText(*row.scaling) : tapeAmountText(row.entry, row.dayMinutes);
}

std::u16string tapeKeyText(const TapeRow& row) {
    // A scaling's entry starts with its own × or ÷.
    return row.scaling ? std::u16string() : std::u16string(1, row.key);
}

std::u16string tapeHoursText(const TapeRow& row) {
    return formatAmount(row.result, AmountForm::hours, row.dayMinutes);
}

std::u16string tapeLineText(const TapeRecord& record) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    if (row == nullptr) {
        return u"――――――――";
    }
    // A corrected entry is marked "※".
    const std::u16string mark(row->corrected() ? tapeCorrectedMark : std::u16string_view());
    // A scaling has no arrow part, because its text already names the rounding, and no key,
    // because its text brings its own sign.
    if (row->scaling) {
        // "× 31 ÷ 38.75 四捨五入  = 16日0時0分  124.00時間"
        return (row->time ? clockText(tapeTimeHere(*row->time)) + u' ' : u"") + mark +
               scalingText(*row->scaling) + u"  " + std::u16string(tapeResultMark) +
               tapeAmountText(row->result, row->dayMinutes) + u"  " + tapeHoursText(*row) +
               std::u16string(tapeHoursUnit);
    }
    std::u16string entry = mark + tapeAmountText(row->entry, row->dayMinutes);
    // The arrow appears only where rounding changed the amount: an entry of 157 minutes rounded
    // down by 15 reads "2時37分 → 2時30分", while an entry of 150 stays a single amount.
    if (row->rounded != row->entry) {
        entry += std::u16string(tapeRoundedArrow) + tapeAmountText(row->rounded, row->dayMinutes);
    }
    return (row->time ? clockText(tapeTimeHere(*row->time)) + u' ' : u"") + tapeKeyText(*row) +
           u' ' + entry + u"  " + std::u16string(tapeResultMark) +
           tapeAmountText(row->result, row->dayMinutes) + u"  " + tapeHoursText(*row) +
           std::u16string(tapeHoursUnit);
}

// Spells out in words what the line shows by signs. A scaling is handled first and returns, so the
// choice of key names below never sees its key; there, whatever is neither plus nor minus is read
// as equals.
std::u16string tapeAccessibleText(const TapeRecord& record) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    if (row == nullptr) {
        return u"区切り（全消去）";
    }
    if (row->scaling) {
        std::u16string text = u"結果の計算、" + scalingText(*row->scaling) + u"、" +
                              tapeAmountText(row->entry, row->dayMinutes) + u" から 結果 " +
                              tapeAmountText(row->result, row->dayMinutes) + u"、" +
                              tapeHoursText(*row) + u"時間";
        if (row->time) {
            text += u"、時刻 " + clockText(tapeTimeHere(*row->time));
        }
        return text;
    }
    const std::u16string name = row->key == u'+'   ? u"プラス"
                                : row->key == u'-' ? u"マイナス"
                                                   : u"イコール";
    std::u16string text = name + u"、入力 " + tapeAmountText(row->entry, row->dayMinutes);
    if (row->rounded != row->entry) {
        text += u"、" + rounding::name(row->mode) + u"で " +
                tapeAmountText(row->rounded, row->dayMinutes);
    }
    text += u"、結果 " + tapeAmountText(row->result, row->dayMinutes) + u"、" +
            tapeHoursText(*row) + u"時間";
    if (row->time) {
        text += u"、時刻 " + clockText(tapeTimeHere(*row->time));
    }
    return text;
}

// The header is written even when there are no rows. Header and rows are given the same
// TapeColumns value, which keeps the time column lined up. std::get_if gives null for a null
// pointer too, so such an entry is skipped like a divider.
std::string tapeTsv(const std::vector<const TapeRecord*>& records) {
    std::string text = tapeTsvHeader(TapeColumns::withTime) + '\n';
    for (const TapeRecord* record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(record)) {
            text += tapeTsvRow(*row, TapeColumns::withTime) + '\n';
        }
    }
    return text;
}

// Copies the rows out in tape order, because tapeCsvFileText takes rows and not records; the
// dividers drop out on the way.
std::string tapeCsvFile(const std::deque<TapeRecord>& records) {
    std::vector<TapeRow> rows;
    for (const TapeRecord& record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(&record)) {
            rows.push_back(*row);
        }
    }
    return tapeCsvFileText(rows);
}

} // namespace movrelta
