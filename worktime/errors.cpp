#include "worktime/errors.h"

#include "worktime/text.h"

namespace movrelta {

Error::Error(std::u16string message)
    : std::runtime_error(toUtf8(message)), message_(std::move(message)) {}

ConvertError::ConvertError(std::u16string_view text)
    : Error(u"'" + quotedText(text, wholeIntegerText) + u"' は整数ではありません") {}

ZeroDivideError::ZeroDivideError() : Error(u"0 による浮動小数点数除算") {}

InvalidOpError::InvalidOpError() : Error(u"不正な浮動小数点数演算命令") {}

std::u16string errorBoxText(std::u16string_view message) {
    std::u16string text(message);
    if (!text.empty() && text.back() > u'.') {
        text.push_back(u'.');
    }
    return text;
}

} // namespace movrelta
