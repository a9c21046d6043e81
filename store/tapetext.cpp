#include "store/tapetext.h"

#include "worktime/forms.h"
#include "worktime/worktime.h"

namespace movrelta {

namespace {

std::u16string roundingName(int mode) {
    switch (mode) {
    case rounding::down:
        return u"切り捨て";
    case rounding::up:
        return u"切り上げ";
    default:
        return u"丸めなし";
    }
}

} // namespace

std::u16string tapeAmountText(std::int32_t minutes, std::int32_t dayMinutes) {
    std::u16string text = formatAmount(minutes, AmountForm::compact, dayMinutes);
    const std::size_t at = !text.empty() && text.front() == u'-' ? 1 : 0;
    if (text.compare(at, 2, u"0日") == 0) {
        text.erase(at, 2);
    }
    return text;
}

std::u16string tapeKeyText(const TapeRow& row) {
    return std::u16string(1, row.key);
}

std::u16string tapeHoursText(const TapeRow& row) {
    return formatAmount(row.result, AmountForm::hours, row.dayMinutes);
}

std::u16string tapeLineText(const TapeRecord& record) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    if (row == nullptr) {
        return u"――――――――";
    }
    std::u16string entry = tapeAmountText(row->entry, row->dayMinutes);
    if (row->rounded != row->entry) {
        entry += u" → " + tapeAmountText(row->rounded, row->dayMinutes);
    }
    return tapeKeyText(*row) + u' ' + entry + u"  = " +
           tapeAmountText(row->result, row->dayMinutes) + u"  " + tapeHoursText(*row) + u"時間";
}

std::u16string tapeAccessibleText(const TapeRecord& record) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    if (row == nullptr) {
        return u"区切り（全消去）";
    }
    const std::u16string name = row->key == u'+'   ? u"プラス"
                                : row->key == u'-' ? u"マイナス"
                                                   : u"イコール";
    std::u16string text = name + u"、入力 " + tapeAmountText(row->entry, row->dayMinutes);
    if (row->rounded != row->entry) {
        text += u"、" + roundingName(row->mode) + u"で " +
                tapeAmountText(row->rounded, row->dayMinutes);
    }
    return text + u"、結果 " + tapeAmountText(row->result, row->dayMinutes) + u"、" +
           tapeHoursText(*row) + u"時間";
}

std::string tapeTsv(const std::vector<const TapeRecord*>& records) {
    std::string text = tapeTsvHeader() + '\n';
    for (const TapeRecord* record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(record)) {
            text += tapeTsvRow(*row) + '\n';
        }
    }
    return text;
}

std::string tapeCsvFile(const std::deque<TapeRecord>& records) {
    std::string bytes = "\xEF\xBB\xBF" + tapeCsvHeader() + "\r\n";
    for (const TapeRecord& record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(&record)) {
            bytes += tapeCsvRow(*row) + "\r\n";
        }
    }
    return bytes;
}

} // namespace movrelta
