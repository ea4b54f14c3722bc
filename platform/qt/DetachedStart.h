#pragma once

#include <QString>
#include <QStringList>

// Starts a program by absolute path, with arguments as separate words, in a
// session of its own, with the null device as its standard input and output,
// no other descriptor of this process, and the given working directory. It is
// not waited for and leaves no zombie behind. Returns an empty string when the
// program started, else why it did not.
QString startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory);
