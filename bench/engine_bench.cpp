// How fast the engine turns keys into display texts.
#include "calc/calculator.h"
#include "worktime/forms.h"
#include "worktime/worktime.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A view that drops everything: only the engine's own work is measured.
class NullView final : public movrelta::CalcView {
public:
    void setResultText(const std::u16string& text) override { benchmark::DoNotOptimize(text); }
    void setEntryText(const std::u16string& text) override { benchmark::DoNotOptimize(text); }
    void setMemoryMark(const std::u16string&) override {}
    void setOperatorMark(const std::u16string&) override {}
    void setModeIndex(int index) override { mode_ = index; }
    std::u16string unitText() const override { return u"15"; }
    int modeIndex() const override { return mode_; }

private:
    int mode_ = 0;
};

// A day's bookkeeping as typed: entries with days, hours and minutes,
// corrections, both operators, memory, and a fresh start now and then.
// '|' stands for the day, hour and minute buttons in turn.
constexpr char16_t keyMix[] = u"1|7|45|+2|37|-12\b5|3:20:=m+r-c8.30.+45|=a";

void BM_keyproc(benchmark::State& state) {
    NullView view;
    movrelta::TCalculator calc(view, state.range(0) != 0);
    std::int32_t button = 0;
    for (auto _ : state) {
        for (const char16_t* k = keyMix; *k != 0; ++k) {
            if (*k == u'|') {
                calc.partkey(button);
                button = (button + 1) % 3;
            } else {
                calc.keyproc(*k);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::char_traits<char16_t>::length(keyMix)));
}
BENCHMARK(BM_keyproc)->Arg(0)->Arg(1)->ArgName("rpn");

void BM_tostr(benchmark::State& state) {
    NullView view;
    movrelta::TWorkTime t(view);
    std::int32_t v = -1000000;
    for (auto _ : state) {
        t.value = v;
        v += 7919;
        benchmark::DoNotOptimize(t.tostr());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_tostr);

// A log pasted by mistake: refused with a short message, in a time that does
// not grow with the text.
void BM_pasteOfALog(benchmark::State& state) {
    std::u16string log;
    while (log.size() < static_cast<std::size_t>(state.range(0))) {
        log += u"2024-05-01 12:00:01 started\n";
    }
    for (auto _ : state) {
        try {
            movrelta::readPastedAmount(log, 465);
        } catch (const movrelta::AmountError& e) {
            benchmark::DoNotOptimize(e.message().size());
        }
    }
}
BENCHMARK(BM_pasteOfALog)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);

} // namespace
