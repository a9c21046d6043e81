/*
 * Composes the messages the user reads and turns a caught exception back into text for the error
 * box. The derived constructors only build a string; Error stores it and hands its base a UTF-8
 * copy. ConvertError first lets isNumberText choose how much of the input is quoted.
 */
#include "worktime/errors.h"

#include "worktime/text.h"

namespace movrelta {

// The base is initialised before message_, so toUtf8 reads the text before it is moved away.
Error::Error(std::u16string message)
    : std::runtime_error(toUtf8(message)), message_(std::move(message)) {}

namespace {

// A number, however long: blanks, a sign, a hexadecimal prefix and digits
// only. Any other text is quoted by its start when long.
bool isNumberText(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (text.substr(i, 2) == u"0x" || text.substr(i, 2) == u"0X") {
        hex = true;
        i += 2;
    }
    // Blanks, a sign or a prefix without digits, such as "-" or "$", are no number.
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!(c >= u'0' && c <= u'9') && !(hex && hexLetter)) {
            return false;
        }
    }
    return true;
}

} // namespace

ConvertError::ConvertError(std::u16string_view text)
    : Error(u"'" + quotedText(text, isNumberText(text) ? wholeIntegerText : quoteLength) +
            u"' は整数ではありません") {}

ZeroDivideError::ZeroDivideError() : Error(u"0 による浮動小数点数除算") {}

InvalidOpError::InvalidOpError() : Error(u"不正な浮動小数点数演算命令") {}

std::u16string errorBoxText(std::u16string_view message) {
    std::u16string text(message);
    // "abc" gains a full stop; "abc." and "abc!" stay as they are.
    if (!text.empty() && text.back() > u'.') {
        text.push_back(u'.');
    }
    return text;
}

std::u16string errorBoxText(std::exception_ptr error) {
    std::u16string message;
    // Error must be caught before std::exception, its ancestor, or the text would take the detour
    // through UTF-8. The pointer must not be null, as rethrow_exception requires.
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = fromUtf8(e.what());
    } catch (...) {
        message.clear();
    }
    return errorBoxText(message);
}

} // namespace movrelta
