#pragma once

#include <QString>
#include <QStringList>

// Starts a program by absolute path, with arguments as separate words, in the
// given working directory and a session of its own, with every signal at its
// default and none blocked, the null device as its standard input and output,
// and no other descriptor of this process. It is not waited for: the
// application's event loop reaps it when it ends, so it stays no zombie while
// the application runs. Needs a QCoreApplication. Returns an empty string when
// the program started, else why it did not.
QString startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory);
