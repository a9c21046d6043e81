// Typing keys into a calculator for tests: as the window's buttons and
// keys send them, plus the user's other moves. 日, 時 and 分 are the unit
// buttons, "\r" is Enter, "[text]" pastes text into the entry, "<n>" is
// the user selecting rounding mode n, "{× 31 ÷ 7 四捨五入}" applies 結果の計算.
#pragma once

#include "calc/calculator.h"
#include "calc/stateview.h"
#include "worktime/forms.h"
#include "worktime/scale.h"
#include "worktime/text.h"

#include <string>
#include <vector>

namespace movrelta::testing {

inline void typeKeys(TCalculator& calc, StateView& view, const std::string& keys) {
    const std::u16string codes = fromUtf8(keys);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char16_t c = codes[i];
        if (c == u'[') {
            const std::size_t end = codes.find(u']', i);
            calc.recall(readAmount(codes.substr(i + 1, end - i - 1), calc.dayMinutes()));
            i = end;
        } else if (c == u'{') {
            const std::size_t end = codes.find(u'}', i);
            calc.scale(readScaling(codes.substr(i + 1, end - i - 1)));
            i = end;
        } else if (c == u'<') {
            view.mode = codes[i + 1] - u'0';
            i += 2;
        } else if (c == u'\\') {
            calc.keyproc(key::enter);
            ++i;
        } else if (c == u'日' || c == u'時' || c == u'分') {
            calc.partkey(c == u'日' ? 0 : c == u'時' ? 1 : 2);
        } else {
            calc.keyproc(c);
        }
    }
}

// The rows of the last calculation a key sequence leaves on the tape, and
// what the displays show after it.
struct Typed {
    std::vector<TapeRow> rows;
    StateView view;
};

inline Typed typeCalculation(const std::string& keys, bool rpn = false, std::int32_t day = 465) {
    struct LastCalculation final : TapeObserver {
        void tapeRow(const TapeRow& row) override { rows.push_back(row); }
        void tapeDivider() override { rows.clear(); }
        std::vector<TapeRow> rows;
    } tape;
    Typed typed;
    TCalculator calc(typed.view, rpn);
    calc.setDayMinutes(day);
    calc.setTapeObserver(&tape);
    typeKeys(calc, typed.view, keys);
    typed.rows = tape.rows;
    return typed;
}

} // namespace movrelta::testing
