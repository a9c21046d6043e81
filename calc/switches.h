// The command line's one switch, read the same way by every window.
#pragma once

#include <string_view>

namespace movrelta {

// Whether `argument` is "-rpn" in any letter case. Case is ignored for the
// ASCII letters only, as plain lower-casing does: "-ＲＰＮ" is not the switch.
bool isRpnSwitch(std::u16string_view argument);

} // namespace movrelta
