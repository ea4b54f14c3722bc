#pragma once

// Whether the Wayland compositor named by WAYLAND_DISPLAY draws the title bars
// of its clients' windows: whether it announces xdg-decoration (sway, KWin
// and most others) or KDE's older protocol for it. GNOME's does neither.
// False too when it cannot be reached or does not answer within half a
// second. One round trip.
bool compositorDrawsTitleBars();
