/*
 * Turns each file fault into a fixed Japanese sentence for the user, with no state and no platform
 * calls, so the wording is the same on every platform.
 */
#include "store/files.h"

namespace movrelta {

std::string faultText(FileFault fault) {
    switch (fault) {
    case FileFault::none:
        return {};
    case FileFault::missing:
        return "ファイルを開けません。フォルダーがないか、許可がありません";
    case FileFault::permission:
        return "書き込みの許可がありません";
    case FileFault::readOnly:
        return "読み取り専用のファイルシステムです";
    case FileFault::noSpace:
        return "ディスクの空きが足りません";
    case FileFault::notRegular:
        return "通常のファイルではありません";
    case FileFault::notFolder:
        return "フォルダーの代わりにファイルがあります";
    case FileFault::tooLarge:
        return "ファイルが大きすぎます";
    case FileFault::rename:
        return "書いたファイルを所定の名前に置けません";
    case FileFault::readFailed:
        return "読み込みに失敗しました";
    case FileFault::noFolder:
        return "保存先のフォルダーがシステムから得られません";
    // Leaves the switch for the return below, which also words a value outside the enumeration, so
    // every path returns a text.
    case FileFault::writeFailed:
        break;
    }
    return "書き込みに失敗しました";
}

} // namespace movrelta
