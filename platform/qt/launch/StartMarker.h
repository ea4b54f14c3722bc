#pragma once

#include <QByteArray>

// How a launch tells a terminal that ran M1 from one that failed before it
// could: an empty file that the launch makes before it starts the terminal and
// that the command in the terminal removes as it starts M1, which needs no
// room. It is made only in a folder that this user owns and that no one else
// may write to, where no one else can put a link or a file of their own in its
// place: the run-time folder ($XDG_RUNTIME_DIR), else the temporary folder
// ($TMPDIR), in a folder of the launcher's own there, which holds nothing
// else and is no link. Where neither is such a folder or has room, there is
// none, and the terminal's exit status alone tells. It is made and removed
// through descriptors, never by a path, and held locked while it lives: one
// that can be locked is left by a launcher that no longer runs, and the next
// marker made removes it. Nothing else is ever removed: no file of another
// name, with content, with another name too, or of another mode.
class StartMarker
{
public:
    StartMarker();
    ~StartMarker();

    Q_DISABLE_COPY(StartMarker)

    // Where the command in the terminal finds it; empty when there is none.
    QByteArray path() const;
    // Whether it was made and the command has removed it since.
    bool isRemoved() const;

private:
    int m_folder = -1;
    int m_file = -1;
    QByteArray m_folderPath;
    QByteArray m_name;
};
