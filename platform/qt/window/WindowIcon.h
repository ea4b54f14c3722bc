#pragma once

#include "launcher/WaveformIcon.h"

#include <QIcon>
#include <QImage>

// Desktops draw a window icon at 16 to 64 pixels, in title bars, taskbars and
// task switchers; the larger pictures serve HiDPI taskbars alone.
inline constexpr int DrawnWindowIconLargest = 64;

// The waveform picture drawn size x size pixels, in black and green alone.
QImage waveformImage(int size);

// The launcher's window icon, with a picture of its own for every size that
// desktops ask for up to largest pixels, so none of them is scaled and blurred.
QIcon waveformIcon(int largest = WaveformIcon::DesktopSizes.back());
