#include "WindowIcon.h"

#include "launcher/WaveformIcon.h"

#include <QColor>
#include <QPixmap>

QImage waveformImage(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool green = WaveformIcon::isGreenAt(size, x, y);
            image.setPixel(x, y, green ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
        }
    }
    return image;
}

QIcon waveformIcon()
{
    QIcon icon;
    for (int size : WaveformIcon::DesktopSizes)
        icon.addPixmap(QPixmap::fromImage(waveformImage(size)));
    return icon;
}
