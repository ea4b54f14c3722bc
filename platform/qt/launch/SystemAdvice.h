#pragma once

#include "platform/qt/launch/ExecutableKind.h"

#include <QByteArray>
#include <QStringList>

#include <string>
#include <vector>

// What to do, in the commands of the user's own distribution: the family it
// belongs to, by the ID and ID_LIKE of its os-release, names its package
// manager. A system of no known family, or whose os-release is missing or
// unreadable, is told in words what to install, never given a command that
// may be wrong there. Texts break their lines with carriage returns.
class SystemAdvice
{
public:
    // The first of the files that can be read is the os-release. Debian's
    // and Ubuntu's wine runs a 32-bit program with the loader at
    // wineLoader32 alone: the 32-bit part's, or the newest Wine 10's own
    // WoW64 one.
    explicit SystemAdvice(const QStringList &osReleaseFiles = {QStringLiteral("/etc/os-release"),
                                                               QStringLiteral("/usr/lib/os-release")},
                          QByteArray wineLoader32 = QByteArrayLiteral("/usr/lib/wine/wine"));

    // How to install Wine for a Windows program of that kind.
    std::string installWine(ExecutableKind kind) const;
    // How to install the part of Wine that a Windows program of that kind
    // needs and that the wine program found lacks; empty when none is
    // missing, or the system does not tell.
    std::string installMissingWinePart(ExecutableKind kind, const QByteArray &wine) const;
    // How to install a terminal, one for Wayland when the session has no X
    // server, or choose one with TERMINAL.
    std::string installTerminal(bool waylandWithoutX) const;
    // How to choose another terminal with TERMINAL, so that a program started
    // from the desktop's menu sees it.
    std::string chooseTerminal() const;

private:
    // How to set TERMINAL, after a clause that names the terminal.
    std::string terminalSetting() const;
    // What to install, by these commands, so that M1 runs through Wine.
    static std::string wineAdvice(const std::string &what, const std::vector<std::string> &commands);

    // The command that installs packages, such as "sudo dnf install"; empty
    // on a system of no known family.
    std::string m_install;
    // The commands that install Wine with its 32-bit part, where that takes
    // more than its package.
    std::vector<std::string> m_installWine32;
    // What runs a 32-bit program where the system's wine looks for it as a
    // part of its own: where Wine's 32-bit part takes commands of its own.
    QByteArray m_wineLoader32;
};
