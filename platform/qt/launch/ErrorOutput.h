#pragma once

#include <QByteArray>

#include <memory>

struct WrittenOutput;

// What a terminal writes to its standard error: a file in memory rather than
// a pipe, as the terminal, and any child it leaves behind, may write on after
// the command starts and after the launcher has gone; it is never kept
// waiting, and a write never fails or raises a signal. For as long as the
// launcher runs, what is written is read as soon as it is written, by a
// thread of its own: its last words are kept and the file's memory is given
// back at once, also once the launch has ended and for as long as anyone may
// write to it, so that however fast it is written it holds little.
class ErrorOutput
{
public:
    ErrorOutput();
    // Keeps the file read while anyone but this process may write to it.
    ~ErrorOutput();

    Q_DISABLE_COPY(ErrorOutput)

    // What to give the terminal as its standard error, -1 when there is
    // none: a description of the file of the terminal's own, which this
    // process closes once the terminal has it.
    int forTerminal() const;
    void handedOver();

    // The end of what has been written so far, up to 8 KiB: what was written
    // last at the end, whether at the file's end, over its start, or both.
    QByteArray lastWords() const;

private:
    std::shared_ptr<WrittenOutput> m_written;
    int m_forTerminal = -1;
};
