#include "WindowIcon.h"

#include <QPixmap>

QImage waveformImage(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        // Written a row at a time: setPixel's checks for every pixel of the
        // eight sizes cost a tenth of the launcher's start-up.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x)
            row[x] = WaveformIcon::isGreenAt(size, x, y) ? qRgb(0, 255, 0) : qRgb(0, 0, 0);
    }
    return image;
}

QIcon waveformIcon(int largest)
{
    QIcon icon;
    for (int size : WaveformIcon::DesktopSizes) {
        if (size <= largest)
            icon.addPixmap(QPixmap::fromImage(waveformImage(size)));
    }
    return icon;
}
