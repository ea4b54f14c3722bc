#include "TerminalChoice.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/SystemAdvice.h"

#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

// The options, from its manual, that tell a terminal to run the command that
// follows them, a program and its arguments, in a window of the title that
// stands for %1. Each terminal takes the command as separate arguments, never
// as one string that it would split again.
QStringList optionsOf(const QString &nameOrPath, const QString &title)
{
    // xterm's options, which Debian's policy makes the contract of
    // x-terminal-emulator.
    static const QStringList xterm = {QStringLiteral("-T"), QStringLiteral("%1"), QStringLiteral("-e")};
    static const QStringList titleThenEnd = {QStringLiteral("--title=%1"), QStringLiteral("--")};
    static const QStringList titleThenExecute = {QStringLiteral("--title=%1"), QStringLiteral("-x")};
    static const QHash<QString, QStringList> options = {
        {QStringLiteral("x-terminal-emulator"), xterm},
        {QStringLiteral("xterm"), xterm},
        {QStringLiteral("uxterm"), xterm},
        {QStringLiteral("lxterm"), xterm},
        {QStringLiteral("koi8rxterm"), xterm},
        {QStringLiteral("xdg-terminal-exec"), titleThenEnd},
        // Its title applies to a new window or tab only.
        {QStringLiteral("ptyxis"), {QStringLiteral("--new-window"), QStringLiteral("--title=%1"), QStringLiteral("--")}},
        {QStringLiteral("kgx"), titleThenEnd},
        {QStringLiteral("gnome-terminal"), titleThenEnd},
        // Konsole has no option for the window's title: it shows its tab's.
        {QStringLiteral("konsole"), {QStringLiteral("-p"), QStringLiteral("tabtitle=%1"), QStringLiteral("-e")}},
        {QStringLiteral("xfce4-terminal"), titleThenExecute},
        {QStringLiteral("mate-terminal"), titleThenExecute},
        {QStringLiteral("foot"), {QStringLiteral("--title=%1")}},
        {QStringLiteral("kitty"), {QStringLiteral("--title"), QStringLiteral("%1")}},
        {QStringLiteral("alacritty"), {QStringLiteral("--title"), QStringLiteral("%1"), QStringLiteral("-e")}},
        // wezterm has no option for a title. Without --always-new-process it
        // hands the command to a wezterm already running, whose folder is
        // not M1's.
        {QStringLiteral("wezterm"), {QStringLiteral("start"), QStringLiteral("--always-new-process"), QStringLiteral("--")}},
    };
    // A terminal of the user's that this launcher does not know gets -e,
    // which most terminals take as xterm does, and no title, for which they
    // differ.
    QStringList chosen = options.value(QFileInfo(nameOrPath).fileName(), {QStringLiteral("-e")});
    chosen.replaceInStrings(QLatin1String("%1"), title);
    return chosen;
}

// The terminals each desktop ships, by the name it gives itself in
// XDG_CURRENT_DESKTOP, in lower case. Cinnamon has none of its own and
// installs GNOME's; sway's and Hyprland's own configurations start foot and
// kitty.
QStringList terminalsOfDesktop(const QString &desktop)
{
    static const QHash<QString, QStringList> terminals = {
        {QStringLiteral("gnome"), {QStringLiteral("ptyxis"), QStringLiteral("kgx"), QStringLiteral("gnome-terminal")}},
        {QStringLiteral("kde"), {QStringLiteral("konsole")}},
        {QStringLiteral("xfce"), {QStringLiteral("xfce4-terminal")}},
        {QStringLiteral("mate"), {QStringLiteral("mate-terminal")}},
        {QStringLiteral("x-cinnamon"), {QStringLiteral("gnome-terminal")}},
        {QStringLiteral("cinnamon"), {QStringLiteral("gnome-terminal")}},
        {QStringLiteral("sway"), {QStringLiteral("foot")}},
        {QStringLiteral("hyprland"), {QStringLiteral("kitty")}},
    };
    return terminals.value(desktop.toLower());
}

// What a terminal needs to open its window, told by the program itself,
// wherever a link to it led.
enum class DisplayNeed { Any, X, Wayland };

DisplayNeed displayNeedOf(const QString &realPath)
{
    const QString name = QFileInfo(realPath).fileName();
    // xterm and its wrappers uxterm, lxterm and koi8rxterm.
    if (name.endsWith(QLatin1String("xterm")))
        return DisplayNeed::X;
    if (name == QLatin1String("foot") || name == QLatin1String("footclient"))
        return DisplayNeed::Wayland;
    return DisplayNeed::Any;
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QLatin1String(", ")) + QLatin1String(" and ") + names.last();
}

} // namespace

TerminalEnvironment TerminalEnvironment::ofThisProcess()
{
    return {qEnvironmentVariable("TERMINAL"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY")};
}

FoundProgram lookUpProgram(const QString &nameOrPath)
{
    const QString path = nameOrPath.contains(QLatin1Char('/'))
                             ? (QFileInfo(nameOrPath).isExecutable() ? nameOrPath : QString())
                             : QStandardPaths::findExecutable(nameOrPath);
    if (path.isEmpty())
        return {};
    return {path, QFileInfo(path).canonicalFilePath()};
}

TerminalChoice::TerminalChoice(TerminalEnvironment environment, ProgramLookup lookUp)
    : m_environment(std::move(environment))
    , m_lookUp(std::move(lookUp))
{
}

QStringList TerminalChoice::candidates() const
{
    QStringList names;
    if (!m_environment.terminal.isEmpty())
        names << m_environment.terminal;
    names << QStringLiteral("xdg-terminal-exec") << QStringLiteral("x-terminal-emulator");
    for (const QString &desktop : m_environment.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << terminalsOfDesktop(desktop);
    names << QStringLiteral("ptyxis") << QStringLiteral("kgx") << QStringLiteral("gnome-terminal")
          << QStringLiteral("konsole") << QStringLiteral("xfce4-terminal") << QStringLiteral("mate-terminal")
          << QStringLiteral("foot") << QStringLiteral("kitty") << QStringLiteral("alacritty")
          << QStringLiteral("wezterm") << QStringLiteral("xterm");
    names.removeDuplicates();
    return names;
}

TerminalCommand TerminalChoice::command(const QString &title, const QStringList &command) const
{
    const bool wayland = !m_environment.waylandDisplay.isEmpty();
    const bool waylandWithoutX = wayland && m_environment.display.isEmpty();
    QStringList lackingX;
    QStringList lackingWayland;
    const QStringList names = candidates();
    for (const QString &name : names) {
        const FoundProgram found = m_lookUp(name);
        if (found.path.isEmpty())
            continue;
        const DisplayNeed need = displayNeedOf(found.realPath);
        if (need == DisplayNeed::X && waylandWithoutX)
            lackingX << name;
        else if (need == DisplayNeed::Wayland && !wayland)
            lackingWayland << name;
        else
            return {found.path, optionsOf(name, title) + command, {}};
    }

    QStringList lookedFor = names;
    if (!m_environment.terminal.isEmpty())
        lookedFor.first() += QLatin1String(" (TERMINAL)");
    std::string problem = SystemAdvice().installTerminal(waylandWithoutX) + CR + CR
                        + "No terminal was found to run M1 in. Looked for " + listed(lookedFor).toStdString() + ".";
    if (!lackingX.isEmpty())
        problem += std::string(2, CR) + listed(lackingX).toStdString() + (lackingX.size() == 1 ? " needs" : " need")
                 + " an X server, and this Wayland session has none.";
    if (!lackingWayland.isEmpty())
        problem += std::string(2, CR) + listed(lackingWayland).toStdString()
                 + (lackingWayland.size() == 1 ? " needs" : " need") + " Wayland, and this session is not a Wayland one.";
    return {{}, {}, problem};
}
