#include "EmulatorCommand.h"

#include "platform/qt/ExecutableKind.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr char CR = '\r';

// What to install to run a Windows program of that kind. Debian's wine runs
// 64-bit programs; 32-bit ones, such as M1's own releases, also need the
// i386 part of Wine, from a foreign architecture.
std::string wineAdvice(ExecutableKind kind)
{
    if (kind == ExecutableKind::WindowsX86)
        return std::string("Install Wine with its 32-bit part, as root:") + CR
             + "   dpkg --add-architecture i386" + CR
             + "   apt update" + CR
             + "   apt install wine wine32:i386" + CR
             + "or use a Linux build of M1.";
    return "Install Wine (the Debian package wine), or use a Linux build of M1.";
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

} // namespace

EmulatorCommand emulatorCommand(const QString &path, const std::string &shownName)
{
    if (const ExecutableKind kind = executableKindOf(path); kind != ExecutableKind::NotWindows) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return {{}, shownName + " is " + windowsProgramName(kind) + ", and Wine is not installed to run it." + CR + CR
                            + wineAdvice(kind)};
        return {{wine, path}, {}};
    }
    if (!QFileInfo(path).isExecutable())
        return {{}, shownName + " cannot be run: it is not marked as executable." + CR + CR
                        + "Make it executable with: chmod +x " + path.toStdString()};
    return {{path}, {}};
}
