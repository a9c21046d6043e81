// Feeds arbitrary bytes to the settings reader as the text of the user's
// settings file: whatever the file holds, every setting comes back within
// its range, and settings written back read the same.
#include "store/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const movrelta::UserSettings settings = movrelta::readSettingsText(text);
    check(settings.dayMinutes >= movrelta::TWorkTime::minDayMinutes &&
          settings.dayMinutes <= movrelta::TWorkTime::maxDayMinutes);
    bool knownForm = false;
    for (const movrelta::AmountForm form : movrelta::allAmountForms) {
        knownForm = knownForm || form == settings.copyForm;
    }
    check(knownForm);
    if (const std::optional<movrelta::WindowPlace>& place = settings.tapePlace) {
        check(place->width > 0 && place->height > 0);
    }
    // Written over the damaged file, as a window does at the next change.
    check(movrelta::readSettingsText(movrelta::settingsText(settings)) == settings);
    return 0;
}
