#include "EmulatorCommand.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/ExecutableKind.h"
#include "platform/qt/launch/ReadableText.h"

#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// What to install to run a Windows program of that kind. Debian's wine runs
// 64-bit programs; 32-bit ones, such as M1's own releases, also need the
// i386 part of Wine, from a foreign architecture.
std::string wineAdvice(ExecutableKind kind)
{
    if (kind == ExecutableKind::WindowsX86)
        return std::string("Install Wine with its 32-bit part, then press Launch M1 again:") + CR
             + "   sudo dpkg --add-architecture i386" + CR
             + "   sudo apt update" + CR
             + "   sudo apt install wine wine32:i386" + CR
             + "or use a Linux build of M1.";
    return std::string("Install Wine, then press Launch M1 again:") + CR
         + "   sudo apt install wine" + CR
         + "or use a Linux build of M1.";
}

std::string windowsProgramName(ExecutableKind kind)
{
    switch (kind) {
    case ExecutableKind::WindowsX86:
        return "a 32-bit Windows program";
    case ExecutableKind::WindowsX64:
        return "a 64-bit Windows program";
    default:
        return "a Windows program";
    }
}

// The path as one word of a shell command line that the user can paste.
std::string shellQuoted(const QByteArray &path)
{
    return "'" + QByteArray::fromStdString(readableName(path)).replace('\'', "'\\''").toStdString() + "'";
}

} // namespace

EmulatorCommand emulatorCommand(const QByteArray &path, const std::string &shownName)
{
    if (const ExecutableKind kind = executableKindOf(path); kind != ExecutableKind::NotWindows) {
        const QByteArray wine = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("wine")));
        if (wine.isEmpty())
            return {{}, wineAdvice(kind) + CR + CR + shownName + " is " + windowsProgramName(kind)
                            + ", and Wine is not installed to run it."};
        return {{wine, path}, {}};
    }
    if (::access(path.constData(), X_OK) != 0)
        return {{}, "Make it executable, then press Launch M1 again:" + std::string(1, CR) + "   chmod +x "
                        + shellQuoted(path) + CR + CR + shownName + " cannot be run: it is not marked as executable."};
    return {{path}, {}};
}
