#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <gtest/gtest.h>

#include <sys/types.h>

// Helpers the tests of the Linux face share: files in a test's folder, and
// what this process and the processes it started hold.

// Writes a file; a failure says why, for ASSERT_TRUE to stop the test with.
::testing::AssertionResult writeFile(const QString &path, const QByteArray &content = "x",
                                     QFileDevice::Permissions permissions = QFileDevice::ReadOwner
                                                                            | QFileDevice::WriteOwner);
::testing::AssertionResult writeExecutable(const QString &path, const QByteArray &content);

// How many descriptors this process has open.
int openDescriptors();

// Children of this process that have ended but were not reaped.
int zombieChildren();

bool isAlive(pid_t pid);

// A terminal with no window: it records its arguments in terminal-args
// beside itself, then runs what follows -e.
extern const QByteArray StandInTerminal;
