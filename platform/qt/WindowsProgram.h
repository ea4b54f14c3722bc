#pragma once

#include <QString>

// What a file holds as far as Wine is concerned: not a Windows program at all,
// or one for a 32-bit or 64-bit x86 machine, or one of another kind (a DOS
// program, another machine, or headers that cannot be read). Debian's Wine
// runs 32-bit programs only with its i386 part installed.
enum class WindowsProgram { None, X86, X64, Other };

// Reads the kind from the file's DOS and PE headers.
WindowsProgram windowsProgramIn(const QString &path);
