#include "ExecutableKind.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>

ExecutableKind executableKindOf(const QByteArray &path)
{
    // Where the DOS header keeps the offset of the PE header.
    constexpr qint64 PeOffsetField = 0x3c;
    // IMAGE_FILE_MACHINE_I386 and IMAGE_FILE_MACHINE_AMD64.
    constexpr quint16 MachineI386 = 0x14c;
    constexpr quint16 MachineAmd64 = 0x8664;

    // Opened by its path as bytes: a path that QFile decodes may name no file.
    QFile file;
    if (!file.open(::open(path.constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
        || file.read(2) != "MZ")
        return ExecutableKind::NotWindows;

    // The PE signature, then the machine the program was built for.
    const QByteArray offset = file.seek(PeOffsetField) ? file.read(4) : QByteArray();
    if (offset.size() != 4 || !file.seek(qFromLittleEndian<quint32>(offset.constData())))
        return ExecutableKind::WindowsOther;
    const QByteArray header = file.read(6);
    if (header.size() != 6 || !header.startsWith(QByteArrayLiteral("PE\0\0")))
        return ExecutableKind::WindowsOther;
    const quint16 machine = qFromLittleEndian<quint16>(header.constData() + 4);
    return machine == MachineI386  ? ExecutableKind::WindowsX86
         : machine == MachineAmd64 ? ExecutableKind::WindowsX64
                                   : ExecutableKind::WindowsOther;
}
