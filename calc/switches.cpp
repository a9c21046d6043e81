/*
 * Compares an argument with the switch one UTF-16 unit at a time, folding A to Z by arithmetic,
 * after a length check that keeps every index inside it.
 */
#include "calc/switches.h"

namespace movrelta {

bool isRpnSwitch(std::u16string_view argument) {
    static constexpr std::u16string_view rpn = u"-rpn";
    if (argument.size() != rpn.size()) {
        return false;
    }
    for (std::size_t i = 0; i < rpn.size(); ++i) {
        char16_t c = argument[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != rpn[i]) {
            return false;
        }
    }
    return true;
}

} // namespace movrelta
