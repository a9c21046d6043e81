// The failures the engine raises. Each carries the exact text the user sees;
// errorBoxText turns it into what the error box (or the terminal) shows.
#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace movrelta {

// Base of every failure a key can end with. The message is kept in UTF-16,
// as the window shows it; what() gives it in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(std::u16string message);
    const std::u16string& message() const noexcept { return message_; }

private:
    std::u16string message_;
};

// A text that is not an integer: "'<text>' は整数ではありません". A number
// (digits, with blanks, a sign or a hexadecimal prefix before them) of up to
// wholeIntegerText characters is quoted whole, so a user sees which digits
// overflowed; a longer one (a huge number from a script), and any other text
// of more than quoteLength characters, by its start and "…".
class ConvertError : public Error {
public:
    static constexpr std::size_t wholeIntegerText = 256;
    explicit ConvertError(std::u16string_view text);
};

// A nonzero sub-hour remainder divided by a unit of 0.
class ZeroDivideError : public Error {
public:
    ZeroDivideError();
};

// 0 divided by a unit of 0.
class InvalidOpError : public Error {
public:
    InvalidOpError();
};

// The text of the error box for a message: a full stop is added when the
// message is not empty and its last 16-bit code is above that of ".".
std::u16string errorBoxText(std::u16string_view message);
// The error box's text for what a handler threw: an Error's message, another
// exception's what(), or nothing.
std::u16string errorBoxText(std::exception_ptr error);

} // namespace movrelta
