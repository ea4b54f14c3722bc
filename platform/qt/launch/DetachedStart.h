#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts a program by absolute path, with arguments as separate words, in the
// given working directory and a session of its own, with every signal at its
// default and none blocked, the null device as its standard input and output,
// errorOutput as its standard error when it is a descriptor (else the null
// device), and no other descriptor of this process. It is not waited for: the
// application's event loop reaps it when it ends, so it stays no zombie while
// the application runs, and then calls whenEnded, if given, with its wait
// status; for that, SIGCHLD is set to its default first if it was ignored.
// Needs a QCoreApplication. Returns an empty string when the program
// started, else why it did not.
QString startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                      int errorOutput = -1, std::function<void(int status)> whenEnded = {});
