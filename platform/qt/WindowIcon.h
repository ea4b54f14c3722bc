#pragma once

#include <QIcon>
#include <QImage>

// The waveform picture, each of its pixels drawn as a square of
// scale x scale pixels, so that larger sizes stay crisp.
QImage waveformImage(int scale = 1);

// The launcher's window icon at 32, 64, 128 and 256 pixels.
QIcon waveformIcon();
