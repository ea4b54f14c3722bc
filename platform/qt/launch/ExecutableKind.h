#pragma once

#include <QByteArray>

// What kind of executable a file is as far as Wine is concerned: not a
// Windows program at all, one for a 32-bit or 64-bit x86 machine, or one of
// another kind (a DOS program, another machine, or headers that cannot be
// read). Debian's Wine runs 32-bit programs only with its i386 part installed.
enum class ExecutableKind { NotWindows, WindowsX86, WindowsX64, WindowsOther };

// Reads the kind from the file's DOS and PE headers.
ExecutableKind executableKindOf(const QByteArray &path);
