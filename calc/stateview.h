// A CalcView that simply keeps what the calculator shows, as the window's
// controls would: for the terminal front end, the fuzzer and benchmarks.
#pragma once

#include "calc/calculator.h"

#include <string>

namespace movrelta {

class StateView final : public CalcView {
public:
    void setResultText(const std::u16string& text) override { result = text; }
    void setEntryText(const std::u16string& text) override { entry = text; }
    void setMemoryMark(const std::u16string& text) override { memory = text; }
    void setOperatorMark(const std::u16string& text) override { op = text; }
    void setModeIndex(int index) override { mode = index; }
    bool readsEntryText() const override { return entryRead; }
    std::u16string unitText() const override { return unit; }
    int modeIndex() const override { return mode; }

    std::u16string result;
    std::u16string entry;
    std::u16string memory;
    std::u16string op;
    // A freshly opened window's rounding controls.
    std::u16string unit = u"15";
    int mode = rounding::down;
    // Cleared by a front end that never looks at `entry`, which then may
    // lag behind the calculator.
    bool entryRead = true;
};

} // namespace movrelta
