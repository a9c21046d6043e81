/*
 * Maps an amount form to its Japanese label; the views point at string literals, so they stay
 * valid throughout the program.
 */
#include "ui/texts.h"

namespace movrelta::ui::texts {

std::string_view copyFormName(AmountForm form) {
    switch (form) {
    case AmountForm::dhm:
        return "表示のまま";
    case AmountForm::compact:
        return "日時分";
    case AmountForm::hours:
        return "10 進数の時間";
    case AmountForm::hm:
        return "時:分";
    case AmountForm::minutes:
        return "分";
    }
    // Reached only by a value no case lists: the view is empty and its data() null.
    return {};
}

} // namespace movrelta::ui::texts
