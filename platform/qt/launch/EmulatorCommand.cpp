#include "EmulatorCommand.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/ExecutableKind.h"
#include "platform/qt/launch/ReadableText.h"
#include "platform/qt/launch/SystemAdvice.h"

#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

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
            return {{}, SystemAdvice().installWine(kind) + CR + CR + shownName + " is " + windowsProgramName(kind)
                            + ", and Wine is not installed to run it."};
        return {{wine, path}, {}};
    }
    if (::access(path.constData(), X_OK) != 0)
        return {{}, "Make it executable, then press Launch M1 again:" + std::string(1, CR) + "   chmod +x "
                        + shellQuoted(path) + CR + CR + shownName + " cannot be run: it is not marked as executable."};
    return {{path}, {}};
}
