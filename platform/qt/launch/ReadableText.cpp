#include "ReadableText.h"

#include "platform/PlatformServices.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int ShownLines = 5;
constexpr qsizetype LineLength = 200;

QString decoded(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = uchar(bytes[i]);
        const QByteArray sequence = bytes.mid(i, lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4);
        // Qt decodes what is not UTF-8, an overlong form or a character cut
        // short, as U+FFFD.
        const QString character = QString::fromUtf8(sequence);
        const bool valid = !character.contains(QChar::ReplacementCharacter) && character.toUtf8() == sequence;
        text += valid ? character : QStringLiteral("\\x%1").arg(lead, 2, 16, QLatin1Char('0'));
        i += valid ? sequence.size() : 1;
    }
    return text;
}

} // namespace

std::string readableName(const QByteArray &name)
{
    QString text;
    for (const QChar c : decoded(name)) {
        const bool hidden = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                         || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        text += hidden ? QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')) : QString(c);
    }
    return text.toStdString();
}

std::string lastLines(const QByteArray &output)
{
    // CSI sequences (colours); strings such as OSC (a window's title), up to
    // their end or the line's; any other escape with what it takes.
    static const QRegularExpression escape(
        QStringLiteral("\x1b(\\[[0-?]*[ -/]*[@-~]|[]P_^X][^\x07\n]*?(\x07|\x1b\\\\|(?=\n)|$)|[ -/]*[0-~])?"));
    static const QRegularExpression lineBreak(QStringLiteral("[\r\\x{2028}\\x{2029}]"));
    // Control characters but the line feed, and format characters, among
    // them every mark of direction.
    static const QRegularExpression invisible(QStringLiteral("[^\\n\\P{Cc}]|\\p{Cf}"));
    // Sixty characters, about half as wide as the narrowest message box,
    // and more of the same word: the box breaks no word itself.
    static const QRegularExpression longWord(QStringLiteral("(\\S{60})(?=\\S)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QStringList all = decoded(output)
                                .remove(escape)
                                .replace(lineBreak, QStringLiteral("\n"))
                                .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                .remove(invisible)
                                .split(QLatin1Char('\n'));
    QStringList lines;
    for (auto line = all.crbegin(); line != all.crend() && lines.size() < ShownLines; ++line) {
        QString shown = line->trimmed();
        if (shown.isEmpty())
            continue;
        if (shown.size() > LineLength)
            shown = shown.left(LineLength - 1) + QChar(0x2026);
        lines.prepend(shown.replace(longWord, QStringLiteral("\\1\r")));
    }
    return lines.join(QLatin1Char(CR)).toStdString();
}
