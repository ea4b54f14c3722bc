#include "ReadableText.h"

#include "platform/PlatformServices.h"

#include <QRegularExpression>
#include <QStringList>

std::string lastLines(const QByteArray &output)
{
    constexpr int ShownLines = 5;

    // CSI sequences (colours), in 7 bits or 8; strings such as OSC (a
    // window's title), up to their end or the line's; any other escape with
    // what it takes.
    static const QRegularExpression escape(QStringLiteral(
        "\\x{9b}[0-?]*[ -/]*[@-~]|\x1b(\\[[0-?]*[ -/]*[@-~]|[]P_^X][^\x07\n]*?(\x07|\x1b\\\\|(?=\n)|$)|[ -/]*[0-~])?"));
    // A vertical tab, a form feed and a next line start a line as a line
    // feed does.
    static const QRegularExpression lineBreak(QStringLiteral("[\r\\x{0b}\\x{0c}\\x{85}\\x{2028}\\x{2029}]"));
    // Control characters but the line feed, and format characters, among
    // them every mark of direction.
    static const QRegularExpression invisible(QStringLiteral("[^\\n\\P{Cc}]|\\p{Cf}"));
    const QStringList all = QString::fromStdU32String(decodedText(std::string_view(output.constData(), output.size())))
                                .remove(escape)
                                .replace(lineBreak, QStringLiteral("\n"))
                                .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                .remove(invisible)
                                .split(QLatin1Char('\n'));
    QStringList lines;
    for (auto line = all.crbegin(); line != all.crend() && lines.size() < ShownLines; ++line) {
        const QString shown = line->trimmed();
        if (!shown.isEmpty())
            lines.prepend(QString::fromStdString(shownLine(shown.toStdU32String())));
    }
    return lines.join(QLatin1Char(CR)).toStdString();
}
