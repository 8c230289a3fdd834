// The program's icon, drawn from its own glyphs: "RC" on the blue of its screens, in a
// yellow double frame. The window shows it, and the build writes it as the installed icon.
#pragma once

#include "platform/screen_image.h"

namespace tolvanek {

inline constexpr int kIconSize = 48;  // pixels a side

// The icon as colour numbers, kIconSize x kIconSize times `scale`.
IndexedImage programIcon(int scale = 1);

}  // namespace tolvanek
