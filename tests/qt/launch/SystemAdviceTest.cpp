/*
 * Checks the advice text that SystemAdvice gives for installing Wine or a terminal, judged by the
 * os-release file it is pointed at. Each case writes an os-release into its own temporary folder,
 * builds SystemAdvice on that path and compares whole strings, so any change in wording or in the
 * family rules shows up here. The WinePart cases also write a wine script that names a loader
 * path. They check that installMissingWinePart asks for the 32-bit part only on Debian's family,
 * only for a 32-bit program, and only when that loader is absent.
 */
#include "TestSupport.h"
#include "platform/qt/launch/SystemAdvice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// An os-release, and the commands that the advice gives there: the one that
// installs packages and the ones that install Wine for a 32-bit program. No
// command at all: the advice is in words.
struct AdviceCase
{
    // Becomes the suffix of the test's name, so it must stay unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char *osRelease;  // nullptr: no os-release at all
    // The command that a package name is appended to after a space: "sudo apt install" gives "sudo
    // apt install wine", "sudo apt install xterm" and "sudo apt install foot". Empty means the
    // family is unknown and every piece of advice must be in words.
    std::string install;
    // The whole command text expected for a 32-bit program; only Debian's family needs more than
    // one line.
    std::string installWine32;
};

// Lines inside the advice are split by a carriage return, and each command line is indented by
// three spaces; the three Debian steps follow that layout.
const std::string Debian32 = "sudo dpkg --add-architecture i386\r   sudo apt update\r   sudo apt install wine wine32:i386";
// The ending of the TERMINAL advice wherever the family is known; an unknown family gets the more
// general ending built at the setting line below instead.
const std::string TerminalSetting =
    ", with a line such as TERMINAL=kitty in ~/.config/environment.d/terminal.conf, then log in again.";

class Advice : public ::testing::TestWithParam<AdviceCase>
{
};

TEST_P(Advice, NamesTheCommandsOfTheSystemsFamilyOrSaysItInWords)
{
    const AdviceCase &c = GetParam();
    // Each case gets its own folder, so no os-release from another case or from the machine is
    // read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    if (c.osRelease) {
        ASSERT_TRUE(writeFile(osRelease, c.osRelease));
    }
    // When c.osRelease is null nothing was written, so the one path given names a missing file,
    // and the advice must fall back to words just as for an empty or unknown file.
    const SystemAdvice advice({osRelease});

    // Unknown-family cases check all five texts in words and return; known-family cases skip this
    // block.
    if (c.install.empty()) {
        EXPECT_EQ(advice.installWine(ExecutableKind::WindowsX86),
                  "Install Wine with its 32-bit part with this system's package manager, then press Launch M1 again, "
                  "or use a Linux build of M1.");
        EXPECT_EQ(advice.installWine(ExecutableKind::WindowsX64),
                  "Install Wine with this system's package manager, then press Launch M1 again, or use a Linux build of M1.");
        const std::string setting = ", in the environment that your desktop session starts with, then log in again.";
        EXPECT_EQ(advice.installTerminal(false),
                  "Install a terminal, such as gnome-terminal, konsole or xterm, with this system's package manager, "
                  "then press Launch M1 again, or set TERMINAL to the one you use" + setting);
        EXPECT_EQ(advice.installTerminal(true),
                  "Install a terminal for Wayland, such as foot, gnome-terminal or konsole, with this system's package "
                  "manager, then press Launch M1 again, or set TERMINAL to the one you use" + setting);
        EXPECT_EQ(advice.chooseTerminal(), "Set TERMINAL to a terminal that works on this desktop" + setting);
        return;
    }
    // Only Debian's Wine has a 32-bit part of its own to install.
    EXPECT_EQ(advice.installWine(ExecutableKind::WindowsX86),
              (c.installWine32 == Debian32 ? "Install Wine with its 32-bit part" : "Install Wine")
                  + std::string(", then press Launch M1 again:\r   ") + c.installWine32 + "\ror use a Linux build of M1.");
    // For Fedora the 32-bit check above expected "Install Wine, then press Launch M1 again:\r
    // sudo dnf install wine\ror use a Linux build of M1.", and this builds the same text for a
    // 64-bit or other program; on Debian only the 32-bit text differs, naming the 32-bit part and
    // the three Debian32 lines.
    const std::string wine = "Install Wine, then press Launch M1 again:\r   " + c.install + " wine\ror use a Linux build of M1.";
    EXPECT_EQ(advice.installWine(ExecutableKind::WindowsX64), wine);
    EXPECT_EQ(advice.installWine(ExecutableKind::WindowsOther), wine);
    // The terminal offered is xterm without Wayland and foot with it, each after the family's
    // install command.
    EXPECT_EQ(advice.installTerminal(false), "Install a terminal, then press Launch M1 again:\r   " + c.install
                                                 + " xterm\ror set TERMINAL to the one you use" + TerminalSetting);
    EXPECT_EQ(advice.installTerminal(true), "Install a terminal for Wayland, then press Launch M1 again:\r   " + c.install
                                                + " foot\ror set TERMINAL to the one you use" + TerminalSetting);
    EXPECT_EQ(advice.chooseTerminal(), "Set TERMINAL to a terminal that works on this desktop" + TerminalSetting);
}

// Per these cases, a family is found by its ID or, for Ubuntu, Mint and EndeavourOS, through
// ID_LIKE. Values may be bare or in either kind of quote, lines starting with # are skipped and CR
// LF endings are read. Words are expected for Rocky and SLES even though their ID_LIKE names
// fedora or suse, for an ID in other case, an ID holding a space and a semicolon, a key that only
// begins with ID_LIKE, binary content, an empty file and no file.
INSTANTIATE_TEST_SUITE_P(SystemAdvice, Advice,
    ::testing::Values(
        AdviceCase{"Debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "sudo apt install", Debian32},
        AdviceCase{"Ubuntu", "NAME=\"Ubuntu\"\nID=ubuntu\nID_LIKE=debian\n", "sudo apt install", Debian32},
        AdviceCase{"LinuxMint", "ID=linuxmint\nID_LIKE=\"ubuntu debian\"\n", "sudo apt install", Debian32},
        AdviceCase{"Fedora", "NAME=\"Fedora Linux\"\nID=fedora\nVERSION_ID=41\n", "sudo dnf install", "sudo dnf install wine"},
        AdviceCase{"Arch", "NAME=\"Arch Linux\"\nID=arch\n", "sudo pacman -S", "sudo pacman -S wine"},
        AdviceCase{"EndeavourOs", "ID=endeavouros\nID_LIKE=arch\n", "sudo pacman -S", "sudo pacman -S wine"},
        AdviceCase{"OpenSuseTumbleweed", "ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n", "sudo zypper install",
                   "sudo zypper install wine"},
        AdviceCase{"OpenSuseLeap", "ID='opensuse-leap'\nID_LIKE='suse opensuse'\n", "sudo zypper install",
                   "sudo zypper install wine"},
        AdviceCase{"CommentedOutAndCarriageReturns", "#ID=debian\r\nID=fedora\r\n", "sudo dnf install",
                   "sudo dnf install wine"},
        // Fedora's enterprise kin hold no Wine; SUSE's own enterprise system
        // is not openSUSE.
        AdviceCase{"Rocky", "ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n", {}, {}},
        AdviceCase{"Sles", "ID=\"sles\"\nID_LIKE=\"suse\"\n", {}, {}},
        AdviceCase{"OtherFamily", "ID=alpine\n", {}, {}},
        AdviceCase{"NoOsRelease", nullptr, {}, {}},
        AdviceCase{"Empty", "", {}, {}},
        AdviceCase{"NoIdOnlyLike", "NAME=Something\nID_LIKE_NOT=debian\n", {}, {}},
        AdviceCase{"IdWithCode", "ID=\"debian; rm -rf ~\"\n", {}, {}},
        AdviceCase{"IdInOtherCase", "ID=Fedora\n", {}, {}},
        AdviceCase{"Binary", "\x7f" "ELF\x02\x01\x01\nID=\xff\xfe\n", {}, {}}),
    [](const auto &info) { return info.param.name; });

// Whether a Windows program of that kind finds the part of Wine it needs,
// with Debian's wine script, which runs 32-bit programs with its 32-bit
// loader alone, on each family, the loader there or not.
struct WinePartCase
{
    const char *name;
    const char *osRelease;
    ExecutableKind kind;
    // Whether the loader file is created at the path that the wine script names.
    bool loader;
    bool missing;  // the advice to install the 32-bit part, else none
};

class WinePart : public ::testing::TestWithParam<WinePartCase>
{
};

TEST_P(WinePart, IsCheckedOnlyWhereTheSystemsWineKeepsItApart)
{
    const WinePartCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    ASSERT_TRUE(writeFile(osRelease, c.osRelease));
    // Kept as bytes because it is written into the script's text and handed to SystemAdvice as
    // well.
    const QByteArray loader = QFile::encodeName(folder.filePath(QStringLiteral("wine32")));
    if (c.loader) {
        ASSERT_TRUE(writeExecutable(QFile::decodeName(loader), "#!/bin/sh\n"));
    }
    const QString wine = folder.filePath(QStringLiteral("wine"));
    // The wine here is a shell script whose wine32= line names the loader path, as the comment
    // above describes Debian's script; the wine64 path is never created.
    ASSERT_TRUE(writeExecutable(wine, "#!/bin/sh -e\n\nwine32=" + loader + "\nwine64=/usr/lib/wine/wine64\n"));

    // The same loader path goes into both the script and the constructor, so the result depends
    // only on whether that file exists, the program's kind and the family.
    const std::string advice =
        SystemAdvice({osRelease}, loader).installMissingWinePart(c.kind, QFile::encodeName(wine));
    // An empty string means nothing is missing; otherwise the advice carries the three Debian32
    // lines for any member of Debian's family.
    EXPECT_EQ(advice, c.missing ? "Install Wine's 32-bit part, then press Launch M1 again:\r   " + Debian32
                                      + "\ror use a Linux build of M1."
                                : std::string());
}

// Only the three cases of Debian's family with a 32-bit program and no loader expect advice;
// 64-bit and other programs never do, and the other families expect none even with the loader
// absent.
INSTANTIATE_TEST_SUITE_P(SystemAdvice, WinePart,
    ::testing::Values(
        WinePartCase{"Debian32Without", "ID=debian\n", ExecutableKind::WindowsX86, false, true},
        WinePartCase{"Debian32With", "ID=debian\n", ExecutableKind::WindowsX86, true, false},
        WinePartCase{"Debian64Without", "ID=debian\n", ExecutableKind::WindowsX64, false, false},
        WinePartCase{"DebianOtherWithout", "ID=debian\n", ExecutableKind::WindowsOther, false, false},
        WinePartCase{"Ubuntu32Without", "ID=ubuntu\nID_LIKE=debian\n", ExecutableKind::WindowsX86, false, true},
        WinePartCase{"Ubuntu32With", "ID=ubuntu\nID_LIKE=debian\n", ExecutableKind::WindowsX86, true, false},
        WinePartCase{"Mint32Without", "ID=linuxmint\nID_LIKE=\"ubuntu debian\"\n", ExecutableKind::WindowsX86, false,
                     true},
        // Their wine brings what runs 32-bit programs: nothing to check.
        WinePartCase{"Fedora32", "ID=fedora\n", ExecutableKind::WindowsX86, false, false},
        WinePartCase{"Arch32", "ID=arch\n", ExecutableKind::WindowsX86, false, false},
        WinePartCase{"OpenSuse32", "ID=opensuse-tumbleweed\nID_LIKE=\"opensuse suse\"\n", ExecutableKind::WindowsX86,
                     false, false},
        // Of a system it does not know, it knows nothing to check.
        WinePartCase{"OtherFamily32", "ID=alpine\n", ExecutableKind::WindowsX86, false, false},
        WinePartCase{"NoOsRelease32", "", ExecutableKind::WindowsX86, false, false}),
    [](const auto &info) { return info.param.name; });

// A Wine of its own, such as its makers' build, even on Debian, does not
// look for Debian's loader and runs 32-bit programs itself.
TEST(SystemAdvice, AWineThatIsNotDebiansScriptIsNotChecked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    ASSERT_TRUE(writeFile(osRelease, "ID=debian\n"));
    const QString wine = folder.filePath(QStringLiteral("wine"));
    // This wine has no wine32= line, so although the family is Debian, the program is 32-bit and
    // the named loader does not exist, no advice is expected.
    ASSERT_TRUE(writeExecutable(wine, QByteArray("\x7f" "ELF\x02\x01\x01") + QByteArray(64, '\0')));
    const SystemAdvice advice({osRelease}, QFile::encodeName(folder.filePath(QStringLiteral("wine32"))));
    EXPECT_EQ(advice.installMissingWinePart(ExecutableKind::WindowsX86, QFile::encodeName(wine)), "");
}

// A system without /etc/os-release keeps it in /usr/lib alone.
TEST(SystemAdvice, ReadsTheFirstOsReleaseThatIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("usr-lib-os-release")), "ID=arch\n"));
    // Only the second path holds a file and the first names nothing, so the advice must come from
    // the arch ID in the second.
    const SystemAdvice advice({folder.filePath(QStringLiteral("etc-os-release")),
                               folder.filePath(QStringLiteral("usr-lib-os-release"))});
    // HasSubstr pins the pacman command on its own indented line without fixing the rest of the
    // wording.
    EXPECT_THAT(advice.installWine(ExecutableKind::WindowsX64), ::testing::HasSubstr("   sudo pacman -S wine\r"));
}

} // namespace
