#pragma once

#include <QByteArray>
#include <QString>

// The last few lines of what a program wrote, as text for a message box that
// a screen reader reads whole: control characters, NUL among them, and
// colour codes dropped; tabs made spaces; blank lines left out; lines cut to
// a readable length, and words too long for the box to wrap broken.
QString lastLines(const QByteArray &output);
