// Standard input as lines of keys, read in pieces of bounded size: a line
// of more than maxLineKeys characters is skipped without being held, so no
// input can make the program grow.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

namespace movrelta::cli {

class LineReader {
public:
    explicit LineReader(std::streambuf& in);

    enum class Result {
        line,    // `line` holds the next line, its LF (and a CR before it) dropped
        tooLong, // the line had more than maxLineKeys characters; it was skipped
        end,     // no more input (or a read failed)
    };
    Result next(std::string& line);

    // Nothing read is left in hand: the next line may have to be waited for.
    bool waiting() const;

private:
    bool fill();

    std::streambuf& in_;
    std::vector<char> piece_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

} // namespace movrelta::cli
