// What the store's tests share: rows as the calculator records them, a
// time zone set for one test, and a tape file read back whole.
#pragma once

#include "calc/tapefile.h"
#include "store/tapestore.h"
#include "tests/support/tempdir.h"
#include "tests/support/timezone.h"
#include "worktime/forms.h"
#include "worktime/worktime.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace movrelta::store_fixtures {

using movrelta::test_support::readAll;
using movrelta::test_support::TimeZone;

// The time the rows of these tests were made at.
inline const TapeTime at{2026, 12, 15, 14, 3, 0, 540};

inline TapeRow row(std::int32_t result, char16_t key = u'+') {
    TapeRow r;
    r.key = key;
    r.entry = result;
    r.rounded = result;
    r.unit = 15;
    r.mode = 2;
    r.result = result;
    r.time = at;
    return r;
}

// Records as the tests build them: without the identities of their
// calculations, which a list draws at random.
inline std::vector<TapeRecord> withoutIds(std::vector<TapeRecord> records) {
    for (TapeRecord& record : records) {
        if (TapeRow* r = std::get_if<TapeRow>(&record)) {
            r->calculation = 0;
        }
    }
    return records;
}

inline std::vector<TapeRecord> withoutIds(const std::deque<TapeRecord>& records) {
    return withoutIds(std::vector<TapeRecord>(records.begin(), records.end()));
}

inline std::vector<TapeRecord> withoutIds(const std::optional<std::vector<TapeRecord>>& records) {
    return records ? withoutIds(*records) : std::vector<TapeRecord>{{TapeDivider{}}};
}

inline std::vector<TapeRecord> rowsUpTo(std::int32_t count) {
    std::vector<TapeRecord> records;
    for (std::int32_t i = 1; i <= count; ++i) {
        records.emplace_back(row(i));
    }
    return records;
}

// `count` rows each adding an hour, as the calculator records them: the
// results 1時, 2時, ... of the calculation with the identity `id`.
inline std::vector<TapeRecord> hourRows(std::int32_t count, std::uint64_t id) {
    std::vector<TapeRecord> rows;
    for (std::int32_t i = 1; i <= count; ++i) {
        TapeRow r = row(60 * i);
        r.entry = 60;
        r.rounded = 60;
        r.mode = i == 1 ? rounding::down : rounding::up;
        r.input = TapeInput{};
        r.calculation = id;
        rows.emplace_back(r);
    }
    return rows;
}

inline constexpr auto fullFile = static_cast<std::int32_t>(tapeRowLimit + TapeStore::compactMargin);
inline constexpr auto limitRows = static_cast<std::int32_t>(tapeRowLimit);

// Every line of the file decodes, and it holds exactly `wanted`.
inline void expectWholeTape(const TapeStore& store, const std::vector<TapeRecord>& wanted) {
    const TapeFileContents contents = readTapeFile(readAll(store.filePath()), tapeRowLimit * 2);
    EXPECT_FALSE(contents.damaged);
    EXPECT_FALSE(contents.tornTail);
    EXPECT_EQ(withoutIds(contents.records), wanted);
}

} // namespace movrelta::store_fixtures
