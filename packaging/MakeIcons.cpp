// Writes the launcher's icons for a freedesktop icon theme, drawn from the
// same bar table as the window icon: a PNG at every size desktops ask for,
// and a scalable SVG that shows each pixel of the 32 x 32 picture as a square.
//
// Usage: make-icons <folder> <icon name>
// Writes <folder>/hicolor/<n>x<n>/apps/<icon name>.png and
// <folder>/hicolor/scalable/apps/<icon name>.svg.

#include "launcher/WaveformIcon.h"
#include "platform/qt/window/WindowIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

// One green rectangle per column; the black square behind them.
QByteArray waveformSvg()
{
    using namespace WaveformIcon;
    QByteArray svg = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
        "shape-rendering=\"crispEdges\">\n"
        "<rect width=\"32\" height=\"32\" fill=\"#000000\"/>\n"
        "<path fill=\"#00ff00\" d=\"");
    for (int x = 0; x < Size; ++x) {
        const int a = BarHeights[x];
        svg += QStringLiteral("M%1 %2h1v%3h-1z").arg(x).arg(MiddleRow - a).arg(2 * a + 1).toLatin1();
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

// The picture holds black and green alone: a two-entry palette keeps each
// file small and every pixel exact.
QImage twoColours(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Indexed8, {qRgb(0, 0, 0), qRgb(0, 255, 0)}, Qt::ThresholdDither);
}

bool write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <icon name>\n", argv[0]);
        return 2;
    }
    const QDir theme(QFile::decodeName(argv[1]) + QStringLiteral("/hicolor"));
    const QString name = QFile::decodeName(argv[2]);

    for (int size : WaveformIcon::DesktopSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!theme.mkpath(folder) || !twoColours(waveformImage(size)).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString svgPath = theme.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg"));
    if (!theme.mkpath(QStringLiteral("scalable/apps")) || !write(svgPath, waveformSvg())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    return 0;
}
