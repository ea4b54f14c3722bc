#include "TestSupport.h"
#include "platform/qt/launch/EmulatorCommand.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// How the emulator's file is made in the test's folder.
enum class Emulator { LinuxProgram, NotExecutable, Windows, Windows32, Windows64 };

// The wine on the PATH: none, one that runs every Windows program, or
// Debian's script, which looks for its 32-bit loader, on Debian without it.
enum class Wine { None, Any, DebiansWithout32BitPart };

struct CommandCase
{
    const char *name;
    Emulator emulator;
    Wine wine;
    bool throughWine;     // the command; else none, and the problem
    std::string problem;  // checked when there is no command
};

class CommandFor : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(CommandFor, RunsTheFileItselfOrThroughWineOrSaysWhatToDo)
{
    const CommandCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("m1.exe")));
    const QByteArray wine = QFile::encodeName(folder.filePath(QStringLiteral("wine")));
    switch (c.emulator) {
    case Emulator::LinuxProgram:
    case Emulator::NotExecutable:
        std::filesystem::copy_file(M1_STANDIN, path.toStdString());
        if (c.emulator == Emulator::NotExecutable) {
            ASSERT_TRUE(QFile::setPermissions(QFile::decodeName(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        break;
    case Emulator::Windows:
        ASSERT_TRUE(writeExecutable(QFile::decodeName(path), "MZ\x90\x00"));
        break;
    case Emulator::Windows32:
    case Emulator::Windows64:
#ifdef WINDOWS_STANDIN32
        std::filesystem::copy_file(c.emulator == Emulator::Windows32 ? WINDOWS_STANDIN32 : WINDOWS_STANDIN64,
                                   path.toStdString());
#endif
        break;
    }
    const QByteArray loader = QFile::encodeName(folder.filePath(QStringLiteral("loader32")));
    if (c.wine != Wine::None) {
        const QByteArray script = c.wine == Wine::Any ? "#!/bin/sh\n" : "#!/bin/sh\nwine32=" + loader + "\n";
        ASSERT_TRUE(writeExecutable(QFile::decodeName(wine), script));
    }
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    ASSERT_TRUE(writeFile(osRelease, "ID=debian\n"));
    // Only the test's folder on the PATH, so that the machine's own wine is
    // not found.
    const EnvironmentChange onlyTheFolder{{"PATH", QFile::encodeName(folder.path()).constData()}};

    const Command command = emulatorCommand(path, "m1.exe", SystemAdvice({osRelease}, loader));
    if (c.throughWine)
        EXPECT_EQ(command.words, QByteArrayList({wine, path}));
    else if (c.problem.empty())
        EXPECT_EQ(command.words, QByteArrayList({path}));
    else
        EXPECT_THAT(command.problem, ::testing::HasSubstr(c.problem));
    EXPECT_EQ(command.words.isEmpty(), !c.problem.empty());
}

INSTANTIATE_TEST_SUITE_P(EmulatorCommand, CommandFor,
    ::testing::Values(
        CommandCase{"LinuxProgram", Emulator::LinuxProgram, Wine::Any, false, {}},
        CommandCase{"NotExecutable", Emulator::NotExecutable, Wine::None, false,
                    "Make it executable, then press Launch M1 again:\r   chmod +x '"},
        CommandCase{"WindowsProgramWithoutWine", Emulator::Windows, Wine::None, false,
                    "m1.exe is a Windows program, and Wine is not installed to run it."}),
    [](const auto &info) { return info.param.name; });

// Real Windows programs, built where MinGW-w64 is installed. The advice
// before the reason is the system's own, and has a table of its own.
#ifdef WINDOWS_STANDIN32
INSTANTIATE_TEST_SUITE_P(WindowsBuilds, CommandFor,
    ::testing::Values(
        CommandCase{"WindowsProgramThroughWine", Emulator::Windows32, Wine::Any, true, {}},
        CommandCase{"Windows32ProgramWithoutWine", Emulator::Windows32, Wine::None, false,
                    "or use a Linux build of M1.\r\rm1.exe is a 32-bit Windows program, and Wine is not installed to "
                    "run it."},
        CommandCase{"Windows64ProgramWithoutWine", Emulator::Windows64, Wine::None, false,
                    "or use a Linux build of M1.\r\rm1.exe is a 64-bit Windows program, and Wine is not installed to "
                    "run it."},
        CommandCase{"Windows32ProgramWithoutWines32BitPart", Emulator::Windows32, Wine::DebiansWithout32BitPart, false,
                    "Install Wine's 32-bit part, then press Launch M1 again:\r   sudo dpkg --add-architecture i386\r"
                    "   sudo apt update\r   sudo apt install wine wine32:i386\ror use a Linux build of M1.\r\r"
                    "m1.exe is a 32-bit Windows program, and Wine's 32-bit part is not installed to run it."},
        CommandCase{"Windows64ProgramWithoutWines32BitPart", Emulator::Windows64, Wine::DebiansWithout32BitPart, true,
                    {}}),
    [](const auto &info) { return info.param.name; });
#endif

} // namespace
