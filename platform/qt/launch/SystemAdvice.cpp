#include "SystemAdvice.h"

#include "platform/PlatformServices.h"

#include <QFile>
#include <QHash>

namespace {

struct Commands
{
    const char *install = "";
    const char *installWine32 = "";
};

// Debian's Wine runs 32-bit programs only with its i386 part, from a foreign
// architecture. Fedora's and openSUSE's wine packages bring their 32-bit part
// along, and Arch's runs 32-bit programs itself (WoW64), out of multilib.
const Commands Apt{"sudo apt install",
                   "sudo dpkg --add-architecture i386\r   sudo apt update\r   sudo apt install wine wine32:i386"};
const Commands Dnf{"sudo dnf install"};
const Commands Pacman{"sudo pacman -S"};
const Commands Zypper{"sudo zypper install"};

// The families by the IDs that os-release gives them, the system's own first,
// then those it is like. Fedora's enterprise kin name themselves before
// Fedora, and their repositories hold no Wine: they get words.
Commands commandsOf(const QStringList &ids)
{
    static const QHash<QString, Commands> families = {
        {QStringLiteral("debian"), Apt},         {QStringLiteral("ubuntu"), Apt},
        {QStringLiteral("fedora"), Dnf},         {QStringLiteral("rhel"), {}},
        {QStringLiteral("centos"), {}},          {QStringLiteral("arch"), Pacman},
        {QStringLiteral("opensuse"), Zypper},    {QStringLiteral("opensuse-tumbleweed"), Zypper},
        {QStringLiteral("opensuse-leap"), Zypper},
    };
    for (const QString &id : ids) {
        if (const auto family = families.constFind(id); family != families.cend())
            return *family;
    }
    return {};
}

// ID, then the words of ID_LIKE, from the first os-release that can be read.
// A value may be quoted as in a shell; one with characters that no ID holds
// names no family.
QStringList systemIds(const QStringList &osReleaseFiles)
{
    for (const QString &path : osReleaseFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString id;
        QStringList like;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            if (line.left(equals) == "ID")
                id = value;
            else if (line.left(equals) == "ID_LIKE")
                like = value.split(u' ', Qt::SkipEmptyParts);
        }
        return QStringList{id} + like;
    }
    return {};
}

} // namespace

SystemAdvice::SystemAdvice(const QStringList &osReleaseFiles)
{
    const Commands commands = commandsOf(systemIds(osReleaseFiles));
    m_install = commands.install;
    m_installWine32 = commands.installWine32;
}

std::string SystemAdvice::installWine(ExecutableKind kind) const
{
    const bool part32 = kind == ExecutableKind::WindowsX86 && (m_install.empty() || !m_installWine32.empty());
    const std::string wine = part32 ? "Install Wine with its 32-bit part" : "Install Wine";
    if (m_install.empty())
        return wine + " with this system's package manager, then press Launch M1 again, or use a Linux build of M1.";
    return wine + ", then press Launch M1 again:" + CR + "   " + (part32 ? m_installWine32 : m_install + " wine") + CR
         + "or use a Linux build of M1.";
}

std::string SystemAdvice::installTerminal(bool waylandWithoutX) const
{
    const std::string terminal = waylandWithoutX ? "Install a terminal for Wayland" : "Install a terminal";
    const std::string orSet = "or set TERMINAL to the one you use" + terminalSetting();
    if (m_install.empty())
        return terminal
             + (waylandWithoutX ? ", such as foot, gnome-terminal or konsole," : ", such as gnome-terminal, konsole or xterm,")
             + " with this system's package manager, then press Launch M1 again, " + orSet;
    return terminal + ", then press Launch M1 again:" + CR + "   " + m_install + (waylandWithoutX ? " foot" : " xterm")
         + CR + orSet;
}

std::string SystemAdvice::chooseTerminal() const
{
    return "Set TERMINAL to a terminal that works on this desktop" + terminalSetting();
}

std::string SystemAdvice::terminalSetting() const
{
    // GNOME and KDE start their sessions, on Wayland as on X11, from the
    // systemd user manager, which reads environment.d; a login shell's
    // profile is skipped by a bash that finds ~/.bash_profile, and a Wayland
    // session may read none. Systems of no known family may lack systemd.
    if (m_install.empty())
        return ", in the environment that your desktop session starts with, then log in again.";
    return ", with a line such as TERMINAL=kitty in ~/.config/environment.d/terminal.conf, then log in again.";
}
