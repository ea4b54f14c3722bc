#include "ReadableText.h"

#include "platform/PlatformServices.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int ShownLines = 5;
constexpr qsizetype LineLength = 200;
constexpr qsizetype NameLength = 120;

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

// The text cut to length characters, counted by code point, with an
// ellipsis in place of what is left out: the first half and the end kept,
// or the start alone.
QString cut(const QString &text, qsizetype length, bool keepEnd)
{
    const std::u32string points = text.toStdU32String();
    if (qsizetype(points.size()) <= length)
        return text;
    const size_t start = keepEnd ? (length - 1) / 2 : length - 1;
    const size_t end = length - 1 - start;
    return QString::fromStdU32String(points.substr(0, start)) + QChar(0x2026)
         + QString::fromStdU32String(points.substr(points.size() - end));
}

// Words too long for the box to wrap broken after sixty characters, about
// half as wide as the narrowest message box even in a script of wide ones:
// the box breaks no word itself.
QString brokenWords(QString text)
{
    static const QRegularExpression longWord(QStringLiteral("(\\S{60})(?=\\S)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    return text.replace(longWord, QStringLiteral("\\1\r"));
}

} // namespace

std::string readableName(const QByteArray &name)
{
    QString text;
    for (const char32_t c : decoded(name).toStdU32String()) {
        const QChar::Category category = QChar::category(c);
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format
                         || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        text += hidden ? (c > 0xffff ? QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'))
                                     : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')))
                       : QString::fromUcs4(&c, 1);
    }
    return brokenWords(cut(text, NameLength, true)).toStdString();
}

std::string lastLines(const QByteArray &output)
{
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
    const QStringList all = decoded(output)
                                .remove(escape)
                                .replace(lineBreak, QStringLiteral("\n"))
                                .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                .remove(invisible)
                                .split(QLatin1Char('\n'));
    QStringList lines;
    for (auto line = all.crbegin(); line != all.crend() && lines.size() < ShownLines; ++line) {
        const QString shown = line->trimmed();
        if (!shown.isEmpty())
            lines.prepend(brokenWords(cut(shown, LineLength, false)));
    }
    return lines.join(QLatin1Char(CR)).toStdString();
}
