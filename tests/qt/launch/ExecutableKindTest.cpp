#include "TestSupport.h"
#include "platform/qt/launch/ExecutableKind.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A DOS header whose PE header offset points just past it, then that header.
QByteArray peFile(const QByteArray &signature, quint16 machine)
{
    QByteArray file(0x40, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    file[0x3c] = 0x40;
    return file + signature + char(machine & 0xff) + char(machine >> 8);
}

struct HeaderCase
{
    const char *name;
    QByteArray content;
    ExecutableKind kind;
};

class Headers : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(Headers, TellWhichWineRunsTheProgram)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("m1.exe"));
    ASSERT_TRUE(writeFile(path, GetParam().content));
    EXPECT_EQ(executableKindOf(QFile::encodeName(path)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(ExecutableKind, Headers,
    ::testing::Values(
        HeaderCase{"LinuxProgram", "\x7f" "ELF\x02\x01\x01", ExecutableKind::NotWindows},
        HeaderCase{"Empty", "", ExecutableKind::NotWindows},
        HeaderCase{"X86", peFile(QByteArrayLiteral("PE\0\0"), 0x14c), ExecutableKind::WindowsX86},
        HeaderCase{"X64", peFile(QByteArrayLiteral("PE\0\0"), 0x8664), ExecutableKind::WindowsX64},
        HeaderCase{"Arm64", peFile(QByteArrayLiteral("PE\0\0"), 0xaa64), ExecutableKind::WindowsOther},
        HeaderCase{"DosProgram", peFile(QByteArrayLiteral("NE\0\0"), 0x14c), ExecutableKind::WindowsOther},
        HeaderCase{"TruncatedDosHeader", "MZ\x90\x00", ExecutableKind::WindowsOther},
        HeaderCase{"PeOffsetPastTheEnd", peFile(QByteArrayLiteral("PE\0\0"), 0x14c).left(0x42), ExecutableKind::WindowsOther}),
    [](const auto &info) { return info.param.name; });

} // namespace
