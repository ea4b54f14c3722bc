#include "SystemAdvice.h"

#include "platform/PlatformServices.h"

#include <QFile>
#include <QHash>

#include <tuple>
#include <utility>

#include <unistd.h>

namespace {

// The command that installs packages, then those that install Wine with its
// 32-bit part where that takes more than its package.
using Commands = std::pair<std::string, std::vector<std::string>>;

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

// How much of the wine program is read for the loader it looks for: all of
// Debian's script, and no more of a Wine that is no script.
constexpr qint64 ScriptReadLimit = 4096;

// A command on a line of its own, indented, as the messages show commands.
std::string commandLine(const std::string &command)
{
    return "   " + command + CR;
}

} // namespace

// The families by the IDs that os-release gives them, the system's own first,
// then those it is like; every openSUSE is like "opensuse". Fedora's
// enterprise kin name themselves before Fedora, and their repositories hold
// no Wine: they get words. Debian's Wine runs 32-bit programs only with its
// i386 part, from a foreign architecture, or with the WoW64 loader that its
// newest Wine 10 puts in its place; Fedora's and openSUSE's wine packages bring their 32-bit part
// along, and Arch's runs 32-bit programs itself (WoW64), out of multilib:
// there Wine has no part to check.
SystemAdvice::SystemAdvice(const QStringList &osReleaseFiles, QByteArray wineLoader32)
    : m_wineLoader32(std::move(wineLoader32))
{
    static const Commands Apt{"sudo apt install",
                              {"sudo dpkg --add-architecture i386", "sudo apt update",
                               "sudo apt install wine wine32:i386"}};
    static const QHash<QString, Commands> families = {
        {QStringLiteral("debian"), Apt},
        {QStringLiteral("ubuntu"), Apt},
        {QStringLiteral("fedora"), {"sudo dnf install", {}}},
        {QStringLiteral("rhel"), {}},
        {QStringLiteral("centos"), {}},
        {QStringLiteral("arch"), {"sudo pacman -S", {}}},
        {QStringLiteral("opensuse"), {"sudo zypper install", {}}},
    };
    for (const QString &id : systemIds(osReleaseFiles)) {
        if (const auto family = families.constFind(id); family != families.cend()) {
            std::tie(m_install, m_installWine32) = *family;
            return;
        }
    }
}

std::string SystemAdvice::installWine(ExecutableKind kind) const
{
    const bool part32 = kind == ExecutableKind::WindowsX86 && (m_install.empty() || !m_installWine32.empty());
    const std::string wine = part32 ? "Install Wine with its 32-bit part" : "Install Wine";
    if (m_install.empty())
        return wine + " with this system's package manager, then press Launch M1 again, or use a Linux build of M1.";
    return wineAdvice(wine, part32 ? m_installWine32 : std::vector<std::string>{m_install + " wine"});
}

// Only Debian's own wine script looks for the loader there; another Wine,
// such as one built by its makers, runs 32-bit programs in its own way.
std::string SystemAdvice::installMissingWinePart(ExecutableKind kind, const QByteArray &wine) const
{
    if (kind != ExecutableKind::WindowsX86 || m_installWine32.empty()
        || ::access(m_wineLoader32.constData(), X_OK) == 0)
        return {};
    QFile script(QFile::decodeName(wine));
    if (!script.open(QIODevice::ReadOnly) || !script.read(ScriptReadLimit).contains(m_wineLoader32))
        return {};
    return wineAdvice("Install Wine's 32-bit part", m_installWine32);
}

std::string SystemAdvice::wineAdvice(const std::string &what, const std::vector<std::string> &commands)
{
    std::string lines;
    for (const std::string &command : commands)
        lines += commandLine(command);
    return what + ", then press Launch M1 again:" + CR + lines + "or use a Linux build of M1.";
}

std::string SystemAdvice::installTerminal(bool waylandWithoutX) const
{
    const std::string terminal = waylandWithoutX ? "Install a terminal for Wayland" : "Install a terminal";
    const std::string orSet = "or set TERMINAL to the one you use" + terminalSetting();
    if (m_install.empty())
        return terminal
             + (waylandWithoutX ? ", such as foot, gnome-terminal or konsole,"
                                : ", such as gnome-terminal, konsole or xterm,")
             + " with this system's package manager, then press Launch M1 again, " + orSet;
    const std::string example = waylandWithoutX ? " foot" : " xterm";
    return terminal + ", then press Launch M1 again:" + CR + commandLine(m_install + example) + orSet;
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
