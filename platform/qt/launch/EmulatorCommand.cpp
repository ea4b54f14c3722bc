#include "EmulatorCommand.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/ExecutableKind.h"
#include "platform/qt/launch/ReadableText.h"

#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

Command emulatorCommand(const QByteArray &path, const std::string &shownName, const SystemAdvice &advice)
{
    if (const ExecutableKind kind = executableKindOf(path); kind != ExecutableKind::NotWindows) {
        const QByteArray wine = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("wine")));
        const char *program = kind == ExecutableKind::WindowsX86 ? "a 32-bit Windows program"
                            : kind == ExecutableKind::WindowsX64 ? "a 64-bit Windows program"
                                                                 : "a Windows program";
        if (wine.isEmpty())
            return {{}, advice.installWine(kind) + CR + CR + shownName + " is " + program
                            + ", and Wine is not installed to run it."};
        // Said here, before a terminal opens on Wine's own, less helpful, words.
        if (const std::string part = advice.installMissingWinePart(kind, wine); !part.empty())
            return {{}, part + CR + CR + shownName + " is " + program + ", and Wine's 32-bit part is not installed to"
                            " run it."};
        return {{wine, path}, {}};
    }
    if (::access(path.constData(), X_OK) != 0) {
        // The path as one word of a shell command line that the user can paste.
        const std::string quoted = QByteArray::fromStdString(readableName(path)).replace('\'', "'\\''").toStdString();
        return {{}, "Make it executable, then press Launch M1 again:" + std::string(1, CR) + "   chmod +x '" + quoted
                        + "'" + CR + CR + shownName + " cannot be run: it is not marked as executable."};
    }
    return {{path}, {}};
}
