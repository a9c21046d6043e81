#include "cli/lines.h"

#include "cli/app.h"

#include <algorithm>
#include <cstring>

namespace movrelta::cli {

namespace {

constexpr std::size_t pieceBytes = 64 * 1024;

// A character takes at most four bytes; one byte more leaves room for a CR
// before the LF.
constexpr std::size_t maxLineBytes = 4 * maxLineKeys + 1;

// Characters of UTF-8, counted by the bytes that start one (a line that is
// not UTF-8 is refused later anyway).
std::size_t characters(const std::string& bytes) {
    return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char b) {
        return (static_cast<unsigned char>(b) & 0xC0u) != 0x80u;
    }));
}

} // namespace

LineReader::LineReader(std::streambuf& in) : in_(in), piece_(pieceBytes) {}

bool LineReader::waiting() const {
    return pos_ == end_ && in_.in_avail() <= 0;
}

// Takes only what the buffer already holds, or what one read brings: a
// terminal or a pipe is never waited on for more than the line needs.
bool LineReader::fill() {
    std::streamsize ready = in_.in_avail();
    if (ready <= 0) {
        if (std::streambuf::traits_type::eq_int_type(in_.sgetc(),
                                                     std::streambuf::traits_type::eof())) {
            return false;
        }
        ready = std::max<std::streamsize>(in_.in_avail(), 1);
    }
    const auto wanted = std::min(ready, static_cast<std::streamsize>(piece_.size()));
    const std::streamsize got = in_.sgetn(piece_.data(), wanted);
    pos_ = 0;
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return end_ > 0;
}

LineReader::Result LineReader::next(std::string& line) {
    line.clear();
    bool any = false;
    bool over = false;
    while (true) {
        if (pos_ == end_ && !fill()) {
            if (!any) {
                return Result::end;
            }
            break;
        }
        any = true;
        const char* begin = piece_.data() + pos_;
        const auto* lineEnd = static_cast<const char*>(std::memchr(begin, '\n', end_ - pos_));
        const std::size_t n =
            lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - begin) : end_ - pos_;
        if (!over && line.size() + n <= maxLineBytes) {
            line.append(begin, n);
        } else {
            over = true;
        }
        pos_ += n;
        if (lineEnd != nullptr) {
            ++pos_;
            break;
        }
    }
    if (!over && line.ends_with('\r')) {
        line.pop_back();
    }
    if (over || characters(line) > maxLineKeys) {
        line.clear();
        return Result::tooLong;
    }
    return Result::line;
}

} // namespace movrelta::cli
