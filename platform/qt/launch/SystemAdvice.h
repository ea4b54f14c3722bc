#pragma once

#include "platform/qt/launch/ExecutableKind.h"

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
    // The first of the files that can be read is the os-release.
    explicit SystemAdvice(const QStringList &osReleaseFiles = {QStringLiteral("/etc/os-release"),
                                                               QStringLiteral("/usr/lib/os-release")});

    // How to install Wine for a Windows program of that kind.
    std::string installWine(ExecutableKind kind) const;
    // How to install a terminal, one for Wayland when the session has no X
    // server, or choose one with TERMINAL.
    std::string installTerminal(bool waylandWithoutX) const;
    // How to choose another terminal with TERMINAL, so that a program started
    // from the desktop's menu sees it.
    std::string chooseTerminal() const;

private:
    // How to set TERMINAL, after a clause that names the terminal.
    std::string terminalSetting() const;

    // The command that installs packages, such as "sudo dnf install"; empty
    // on a system of no known family.
    std::string m_install;
    // The commands that install Wine with its 32-bit part, where that takes
    // more than its package.
    std::vector<std::string> m_installWine32;
};
