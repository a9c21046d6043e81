// Writes the CSV file the tape window exports for a tape that holds every
// kind of cell: each key (a scaling's factors too), negative amounts, the limits of 32 bits, times
// east and west of UTC and a row kept before times were recorded. The
// spreadsheet check (tape_spreadsheet.py) opens it.
#include "calc/tape.h"

#include <climits>
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tape_csv_sample FILE.csv\n";
        return 2;
    }
    using movrelta::TapeRow;
    using movrelta::TapeTime;
    std::vector<TapeRow> rows{
        {u'+', 157, 150, 15, 0, 150},
        {u'-', 310, 315, 15, 1, -165},
        {u'=', -305, -305, 15, 2, -305},
        {u'=', INT_MIN, INT_MAX, -15, 2, INT_MIN, 1},
        {u'+', 2, 0, 60, 0, 1440 * 3 + 7, 1440},
        movrelta::scaleTapeRow(2400, movrelta::readScaling(u"× 31 ÷ 7 四捨五入"), 10629, 465),
        movrelta::scaleTapeRow(-30, movrelta::readScaling(u"× -1.5 ÷ 10% 60分単位で切り上げ"), 480,
                               465),
    };
    rows[0].time = TapeTime{2026, 12, 15, 14, 3, 0, 540};
    rows[1].time = TapeTime{2026, 12, 15, 23, 59, 59, -300};
    rows[2].time = TapeTime{2027, 1, 1, 0, 0, 0, 0};
    rows[3].time = TapeTime{2026, 2, 28, 9, 30, 0, 330};
    rows[2].original = 100;
    std::ofstream out(argv[1], std::ios::binary);
    out << movrelta::tapeCsvFileText(rows);
    return out ? 0 : 1;
}
