#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

// What a terminal writes to its standard error: a file in memory rather than
// a pipe, as the terminal, and any child it leaves behind, may write on after
// the command starts and after the launcher has gone; it is never kept
// waiting, and a write never fails or raises a signal. For as long as the
// launcher runs, what is written is read from the event loop as it is
// written, told of each write by inotify: its last words are kept and the
// file's memory given back, so that however fast it is written it holds
// little. Nothing new written, nothing done. Once released it goes by itself,
// as soon as no one else has the file open.
class ErrorOutput : public QObject
{
    Q_OBJECT

public:
    explicit ErrorOutput(QObject *parent);
    ~ErrorOutput() override;

    // What the terminal opens, by name, as its standard error, so that its
    // description of the file is one of its own, counted by inotify and by the
    // kernel's leases as one that may write to it; the null device when there
    // is no file to read.
    QByteArray forTerminal() const;

    // The end of what has been written so far, up to 8 KiB, in the order it
    // was written, whether at the file's end or over its start.
    QByteArray lastWords();

    // The launch has ended.
    void release();

private:
    void read();
    bool readNew();

    int m_file = -1;
    int m_notify = -1;
    // Descriptions of the file open elsewhere, as inotify counts them.
    int m_openElsewhere = 0;
    bool m_released = false;
    QByteArray m_kept;
    QSocketNotifier m_notifier{QSocketNotifier::Read, this};
};
