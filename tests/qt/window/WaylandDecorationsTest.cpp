#include "TestSupport.h"
#include "platform/qt/window/WaylandDecorations.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What WAYLAND_DISPLAY leads to: a compositor that is gone, stopped or
// frozen. Each connection is left waiting in the socket's queue, as such a
// compositor leaves it, unread and unanswered.
enum class Socket { Missing, NeverAnswers, QueueFull };

struct SilentCase
{
    const char *name;
    Socket socket;
};

class SilentCompositor : public ::testing::TestWithParam<SilentCase>
{
protected:
    void TearDown() override
    {
        for (const int fd : m_descriptors)
            ::close(fd);
    }

    int keep(int fd)
    {
        m_descriptors.push_back(fd);
        return fd;
    }

    std::vector<int> m_descriptors;
};

TEST_P(SilentCompositor, IsTakenForOneThatDrawsNoTitleBars)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("wayland-silent")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const auto *name = reinterpret_cast<const sockaddr *>(&address);

    if (GetParam().socket != Socket::Missing) {
        const int server = keep(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::bind(server, name, sizeof address), 0);
        ASSERT_EQ(::listen(server, GetParam().socket == Socket::QueueFull ? 0 : 8), 0);
    }
    if (GetParam().socket == Socket::QueueFull) {
        // Earlier clients take every place in the queue; the next one would
        // wait for a place to be freed.
        bool full = false;
        for (int i = 0; i < 16 && !full; ++i) {
            const int client = keep(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            full = ::connect(client, name, sizeof address) != 0;
        }
        ASSERT_TRUE(full);
    }

    const EnvironmentChange wayland{{"WAYLAND_DISPLAY", path.constData()}};
    EXPECT_FALSE(compositorDrawsTitleBars());
}

INSTANTIATE_TEST_SUITE_P(WaylandDecorations, SilentCompositor,
    ::testing::Values(SilentCase{"Missing", Socket::Missing}, SilentCase{"NeverAnswers", Socket::NeverAnswers},
                      SilentCase{"QueueFull", Socket::QueueFull}),
    [](const auto &info) { return info.param.name; });

} // namespace
