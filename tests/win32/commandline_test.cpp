#include "win32/commandline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Win32CommandLine, ArgumentsAreWhatFollowsTheProgramsName) {
    struct Case {
        std::wstring line;
        bool arguments;
    };
    const std::vector<Case> cases{
        {L"movrelta.exe", false},
        {L"movrelta.exe   ", false},
        {L"\"C:\\Program Files\\Movrelta\\movrelta.exe\"", false},
        {L"\"C:\\Program Files\\Movrelta\\movrelta.exe\" \t", false},
        {L"", false},
        {L"movrelta.exe -rpn", true},
        {L"movrelta.exe\t-RPN", true},
        // A blank inside the quotes is part of the name; after them, a word.
        {L"\"C:\\My Tools\\movrelta.exe\" -rpn", true},
        {L"\"C:\\My Tools\\movrelta.exe\"-rpn", true},
        // An unclosed quote runs to the end: all of it is the name.
        {L"\"C:\\My Tools\\movrelta.exe -rpn", false},
        {L"movrelta.exe \"\"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(movrelta::win32::hasArguments(c.line), c.arguments)
            << std::string(c.line.begin(), c.line.end());
    }
}

} // namespace
