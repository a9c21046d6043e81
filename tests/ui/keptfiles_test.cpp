// The kept files as a web page mirrors them in its storage: what goes into
// the files, and what comes back out for the storage, only where a text
// changes something.
#include "store/settings.h"
#include "store/tapestore.h"
#include "tests/support/tempdir.h"
#include "ui/keptfiles.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using movrelta::test_support::TempDir;
namespace ui = movrelta::ui;
using Change = ui::KeptFileMirror::Change;

std::optional<std::string> contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A page keeps the settings and the tape, each under a name of its own.
TEST(KeptFiles, AreTheSettingsThenTheTape) {
    const std::vector<ui::KeptFile> files = ui::keptFiles();
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0].path, movrelta::userSettingsPath());
    EXPECT_EQ(files[1].path,
              movrelta::TapeStore(movrelta::TapeStore::defaultDirectory()).filePath());
    EXPECT_NE(files[0].storageKey, files[1].storageKey);
}

// What the storage holds goes into the file (its folder made), once; a
// key of no kept file changes nothing; nothing in the storage removes it.
TEST(KeptFiles, TheStoragesTextIsPutBackWhereItChangesTheFile) {
    TempDir dir;
    const std::string settings = dir.path("config/movrelta.ini");
    ui::KeptFileMirror mirror({{settings, "s"}, {dir.path("tape"), "t"}});
    EXPECT_EQ(mirror.putBack("s", "[General]\n"), settings);
    EXPECT_EQ(contents(settings), "[General]\n");
    EXPECT_EQ(mirror.putBack("s", "[General]\n"), std::nullopt) << "the file holds it already";
    EXPECT_EQ(mirror.putBack("x", "other"), std::nullopt);
    EXPECT_EQ(mirror.putBack("t", std::nullopt), dir.path("tape")) << "the first time, always";
    EXPECT_TRUE(mirror.changes().empty()) << "what was put back goes back to no storage";
    EXPECT_EQ(mirror.putBack("s", std::nullopt), settings);
    EXPECT_EQ(contents(settings), std::nullopt);
}

// What the session wrote goes to the storage once, and a removed file as
// nothing.
TEST(KeptFiles, WhatTheSessionChangedGoesToTheStorageOnce) {
    TempDir dir;
    const std::string tape = dir.path("tape");
    ui::KeptFileMirror mirror({{dir.path("movrelta.ini"), "s"}, {tape, "t"}});
    EXPECT_EQ(mirror.changes(), (std::vector<Change>{{"s", std::nullopt}, {"t", std::nullopt}}))
        << "the first look hands over every file";
    EXPECT_TRUE(mirror.changes().empty());
    write(tape, "row 1\n");
    EXPECT_EQ(mirror.changes(), (std::vector<Change>{{"t", "row 1\n"}}));
    EXPECT_TRUE(mirror.changes().empty());
    write(tape, "row 1\nrow 2\n");
    EXPECT_EQ(mirror.changes(), (std::vector<Change>{{"t", "row 1\nrow 2\n"}}));
    EXPECT_EQ(mirror.putBack("t", "row 1\nrow 2\n"), std::nullopt);
    std::remove(tape.c_str());
    EXPECT_EQ(mirror.changes(), (std::vector<Change>{{"t", std::nullopt}}));
}

} // namespace
