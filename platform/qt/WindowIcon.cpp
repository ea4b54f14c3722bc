#include "WindowIcon.h"

#include "launcher/WaveformIcon.h"

#include <QColor>
#include <QPixmap>

QImage waveformImage(int scale)
{
    const int size = WaveformIcon::Size * scale;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool green = WaveformIcon::isGreen(x / scale, y / scale);
            image.setPixel(x, y, green ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
        }
    }
    return image;
}

QIcon waveformIcon()
{
    QIcon icon;
    for (int scale : {1, 2, 4, 8})
        icon.addPixmap(QPixmap::fromImage(waveformImage(scale)));
    return icon;
}
