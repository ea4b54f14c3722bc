#include "LastLines.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

namespace {

constexpr int ShownLines = 5;
constexpr qsizetype LineLength = 200;
// About half as wide as the narrowest message box.
constexpr qsizetype WordLength = 60;

QString withoutControlCharacters(QStringView line)
{
    QString text;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            text += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            text += c;
    }
    return text.trimmed();
}

QString withLongWordsBroken(const QString &line)
{
    QString text;
    qsizetype wordLength = 0;
    for (const QChar c : line) {
        if (c.isSpace()) {
            wordLength = 0;
        } else if (++wordLength > WordLength) {
            text += QLatin1Char('\n');
            wordLength = 1;
        }
        text += c;
    }
    return text;
}

} // namespace

QString lastLines(const QByteArray &output)
{
    static const QRegularExpression colourCode(QStringLiteral("\x1b\\[[0-?]*[ -/]*[@-~]"));
    // A carriage return starts the line again, as in a progress report.
    const QString text = QString::fromLocal8Bit(output).remove(colourCode).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QStringView> all = QStringView(text).split(QLatin1Char('\n'));
    QStringList lines;
    for (auto line = all.crbegin(); line != all.crend() && lines.size() < ShownLines; ++line) {
        QString shown = withoutControlCharacters(*line);
        if (shown.isEmpty())
            continue;
        if (shown.size() > LineLength)
            shown = shown.left(LineLength - 1) + QChar(0x2026);
        lines.prepend(withLongWordsBroken(shown));
    }
    return lines.join(QLatin1Char('\n'));
}
