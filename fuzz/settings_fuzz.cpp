// Feeds arbitrary bytes to the settings reader as the text of the user's
// settings file: whatever the file holds, every setting comes back within
// its range, settings written back read the same, and settings changed in
// place read as changed. An input whose first
// byte is 0xF0 to 0xF3 is also read through the file: the bytes as a
// regular file, or a folder, a pipe with no writer or a link to /dev/zero
// at the file's path, which must give the defaults at once.
#include "store/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void checkRanges(const movrelta::UserSettings& settings) {
    check(movrelta::TWorkTime::isDayLength(settings.dayMinutes));
    bool knownForm = false;
    for (const movrelta::AmountForm form : movrelta::allAmountForms) {
        knownForm = knownForm || form == settings.copyForm;
    }
    check(knownForm);
    if (const std::optional<movrelta::WindowPlace>& place = settings.tapePlace) {
        check(place->width > 0 && place->height > 0);
    }
}

// The special files, made once in a folder of their own (memory-backed
// where there is one), removed when the run ends.
struct Files {
    Files() {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        folder = base / ("movrelta-settings-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "folder.ini");
        ::mkfifo((folder / "pipe.ini").c_str(), 0600);
        std::filesystem::create_symlink("/dev/zero", folder / "zero.ini");
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const movrelta::UserSettings settings = movrelta::readSettingsText(text);
    checkRanges(settings);
    // Written over the damaged file, as a window does at the next change.
    check(movrelta::readSettingsText(movrelta::settingsText(settings)) == settings);
    // Or changed in place: it then reads as the settings changed to.
    movrelta::UserSettings other;
    other.dayMinutes = 540;
    other.alwaysOnTop = true;
    other.tapePlace = movrelta::WindowPlace{1, 2, 3, 4};
    for (const movrelta::UserSettings& to : {other, movrelta::UserSettings{}}) {
        if (const auto changed = movrelta::settingsTextChanged(text, settings, to)) {
            check(movrelta::readSettingsText(*changed) == to);
        }
    }

    if (size == 0 || data[0] < 0xF0 || data[0] > 0xF3) {
        return 0;
    }
    static const Files files;
    const char* const names[] = {"regular.ini", "folder.ini", "pipe.ini", "zero.ini"};
    const std::string path = (files.folder / names[data[0] - 0xF0]).string();
    if (data[0] == 0xF0) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        check(movrelta::readUserSettingsFile(path) == settings);
    } else {
        check(movrelta::readUserSettingsFile(path) == movrelta::UserSettings{});
    }
    return 0;
}
