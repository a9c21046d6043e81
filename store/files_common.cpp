// A file's error texts stand here, beside the code that meets them; every
// other text a window shows is in ui/texts.h.
#include "store/files.h"

#include <string>

namespace movrelta {

// Holds the platform-neutral half of the file operations: the decision on what to append after a
// given last byte, the user's wording for a fault, and the parsing of leftover copy names. It
// makes no system calls; the POSIX code passes in what it read from the disk or a folder listing.
FileFault afterLastByte(char last, bool endLastLine, std::string_view& bytes, std::string& ended) {
    if (last == '\n') {
        return FileFault::none;
    }
    if (!endLastLine) {
        return FileFault::unended;
    }
    ended.reserve(bytes.size() + 1);
    ended.append(1, '\n').append(bytes);
    // `bytes` now views `ended`, so the caller must keep `ended` alive and unchanged until the
    // write is done.
    bytes = ended;
    return FileFault::none;
}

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
    case FileFault::unended:
        return "最後の行が改行で終わっていません";
    case FileFault::locked:
        return "ほかのプログラムが使用中で、待っても書き込めません";
    case FileFault::writeFailed:
        // Leaves the switch for the general text below, which a value outside the enum gets too.
        break;
    }
    return "書き込みに失敗しました";
}

std::optional<unsigned long> leftoverCopyProcess(std::string_view rest) {
    const std::size_t dash = rest.find('-');
    const auto digits = [](std::string_view text) {
        // Nine digits at most keep the number within 999999999, so std::stoul cannot overflow even
        // a 32-bit unsigned long.
        return !text.empty() && text.size() <= 9 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) ||
        !digits(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    const unsigned long process = std::stoul(std::string(rest.substr(0, dash)));
    // Process 0 is refused because kill() takes 0 as the caller's own process group.
    return process > 0 ? std::optional<unsigned long>(process) : std::nullopt;
}

} // namespace movrelta
