#include "TestSupport.h"
#include "platform/qt/launch/ErrorOutput.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Whether the descriptor has something to read, without waiting for it.
bool readable(int descriptor)
{
    pollfd polled{descriptor, POLLIN, 0};
    return ::poll(&polled, 1, 0) == 1;
}

// A description of the file of its own, as the terminal has, and a writer
// that opens /dev/stderr by name.
int opened(const ErrorOutput &output, int flags)
{
    return ::open(output.forTerminal().constData(), flags | O_CLOEXEC);
}

// Giving back the memory of a page the end of the file is in keeps that page,
// and tells inotify of a write: a reader that gave it back at every turn would
// wake itself for ever.
TEST(ErrorOutput, IsNotWokenAgainAfterAnOddSizedWriteUntilSomethingNewIsWritten)
{
    QObject owner;
    auto *output = new ErrorOutput(&owner);
    const auto *notifier = output->findChild<QSocketNotifier *>();
    ASSERT_NE(notifier, nullptr);
    const auto told = notifier->socket();
    const int terminal = opened(*output, O_WRONLY);
    for (const QByteArray &line : {QByteArray("fterm: warning: no font\n"), QByteArray("fterm: no display\n")}) {
        ASSERT_EQ(::write(terminal, line.constData(), line.size()), line.size());
        ASSERT_TRUE(readable(told));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !readable(told); }, 5000)) << "woken again after " << line.constData();
    }
    EXPECT_EQ(output->lastWords(), "fterm: warning: no font\nfterm: no display\n");
    ::close(terminal);
}

// inotify's count of opens and closes tells, without a lease: one is refused
// while anyone else has the file open, and everywhere leases are switched off.
TEST(ErrorOutput, ReleasedGoesOnceTheLastWriterHasClosedItLeaseOrNot)
{
    QObject owner;
    QPointer<ErrorOutput> output = new ErrorOutput(&owner);
    const int late = opened(*output, O_WRONLY | O_APPEND);
    ASSERT_GE(late, 0);
    const int descriptors = openDescriptors();
    output->release();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(output);

    ASSERT_EQ(::write(late, "late line\n", 10), 10);
    ::close(late);
    EXPECT_TRUE(QTest::qWaitFor([&] { return output.isNull(); }, 5000));
    // Its file and its inotify descriptor.
    EXPECT_EQ(openDescriptors(), descriptors - 3);
}

// What a writer that empties the file writes is read; what was written before
// it and not yet read is lost.
TEST(ErrorOutput, WhatAWriterThatEmptiesItWritesIsRead)
{
    QObject owner;
    auto *output = new ErrorOutput(&owner);
    const int terminal = opened(*output, O_WRONLY);
    ASSERT_EQ(::write(terminal, "fterm: starting\n", 16), 16);
    const int emptying = opened(*output, O_WRONLY | O_TRUNC);
    ASSERT_GE(emptying, 0);
    ASSERT_EQ(::write(emptying, "fterm: cannot open a display\n", 29), 29);
    ::close(emptying);
    EXPECT_EQ(output->lastWords(), "fterm: cannot open a display\n");
    ::close(terminal);
}

} // namespace
