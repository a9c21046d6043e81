// The settings a user chooses in the settings dialog and the context menu,
// kept between runs in an INI file in the user's settings folder
// ($XDG_CONFIG_HOME/movrelta/movrelta.ini, ~/.config when unset; the
// roaming application data folder's Movrelta\movrelta.ini on Windows).
// What a window sets up at every start (its position, the unit "15", round
// down, the input mode) is never kept here; the tape window's place is.
//
// The file is INI text (store/ini.h) in the form Qt's QSettings reads and
// writes, our keys under "[General]", so files written by earlier versions
// of the window read the same. Keys, comments and sections that are not ours
// are kept as they are: a window writes only the settings it changed, into
// the file as it stands then, so two windows open at once keep each
// other's changes.
#pragma once

#include "store/files.h"
#include "store/windowplace.h"
#include "worktime/forms.h"
#include "worktime/scale.h"
#include "worktime/worktime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movrelta {

struct UserSettings {
    std::int32_t dayMinutes = TWorkTime::minutesPerDay;
    AmountForm copyForm = AmountForm::dhm;
    bool alwaysOnTop = false;
    // テープを保存する: the tape is kept in the user's data folder.
    bool keepTape = true;
    // The tape window's place, once it has been moved or closed.
    std::optional<WindowPlace> tapePlace = std::nullopt;
    // The screen's scale in percent when the place was kept: a place kept
    // at another scale is not used. Written only beside a place and other
    // than 100, so files from before read and write the same.
    std::int32_t tapeScale = 100;
    // The rounding last chosen in 結果の計算…; written only once it differs
    // from these.
    std::int32_t scaleUnit = 1;
    ScaleRounding scaleRounding = ScaleRounding::halfUp;
    // 結果を読み上げる: each step's result is handed to a screen reader.
    bool speakResults = true;

    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// Far more than the few lines this program writes: a larger file is not
// ours and none of its values is read.
inline constexpr std::size_t maxSettingsFileBytes = 64 * 1024;

// Whether a file's text is one this program could have written: at most
// maxSettingsFileBytes, with no "@" and no "\" in it (QSettings would
// decode such values from binary). Another is neither read nor changed in
// place, only replaced.
bool isOurSettingsText(std::string_view text);

// The settings in the text of a settings file. A value that is missing,
// of another type or out of range is taken as its default, and so is every
// value of a text that is not ours. Nothing here fails.
UserSettings readSettingsText(std::string_view text);
// The whole file for `settings`, keys in the order QSettings writes them.
std::string settingsText(const UserSettings& settings);
// `text` with the settings that differ between `from` and `to` set to
// their values in `to`, every other byte kept; nullopt when `text` is not
// ours, is damaged (not UTF-8, control characters other than tabs and line
// ends) or cannot be changed in place (store/ini.h).
std::optional<std::string> settingsTextChanged(std::string_view text, const UserSettings& from,
                                               const UserSettings& to);
// `settings` with every setting that differs between `from` and `to` taken
// from `to`.
UserSettings withSettingsChanged(UserSettings settings, const UserSettings& from,
                                 const UserSettings& to);

// Reads a settings file: one that is missing, unreadable or not a regular
// file gives the defaults.
UserSettings readUserSettingsFile(const std::string& path);
// Writes `settings` as the whole file, its folder made first where
// missing; what went wrong otherwise.
FileFault writeUserSettingsFile(const std::string& path, const UserSettings& settings);

// The user's own file; empty where the system names no settings folder.
std::string userSettingsPath();

// One window's view of a settings file: what the file held when the window
// last read or wrote it. Several windows (processes) may hold one each.
class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    const std::string& path() const { return path_; }
    // The settings the file held when last read or written.
    const UserSettings& known() const { return known_; }

    // Reads the file (defaults for one that is missing or unreadable),
    // removing first what saves killed before their rename left beside it.
    const UserSettings& load();

    // Keeps `wanted`: the settings that differ from known() are written
    // into the file as it stands now, read again under a lock; every other
    // line of it (another window's settings, keys, comments and sections
    // not ours) stays as it is. A file that is missing or not ours is
    // written anew. FileFault::none when kept; known() is then what the
    // file holds: `wanted`, with what other windows changed since.
    // Otherwise known() stays, so the next save tries these changes again;
    // FileFault::locked, nothing written, when another program holds the
    // lock for more than two seconds. Where the file is a symbolic link,
    // the file it leads to is written and the link stays.
    FileFault save(const UserSettings& wanted);

    // When the file changed since it was last read or written (another
    // window saved): `shown` with the settings changed there taken over,
    // known() then being what the file holds. nullopt when unchanged.
    // Cheap enough for each time a window gains the focus.
    std::optional<UserSettings> changedSince(const UserSettings& shown);

private:
    std::string path_;
    // The file's bytes when last read or written; nullopt when there was
    // no file that could be read.
    std::optional<std::string> text_;
    UserSettings known_;
};

} // namespace movrelta
