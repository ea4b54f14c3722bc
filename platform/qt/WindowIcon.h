#pragma once

#include <QIcon>
#include <QImage>

// The waveform picture drawn size x size pixels, in black and green alone.
QImage waveformImage(int size);

// The launcher's window icon, with a picture of its own for every size that
// desktops ask for, so none of them is scaled and blurred.
QIcon waveformIcon();
