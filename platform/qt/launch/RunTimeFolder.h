#pragma once

#include <QString>

// A private folder for files that the launcher shares with the programs it
// starts, made in the user's run-time folder ($XDG_RUNTIME_DIR), which the
// session empties at logout; else in the temporary folder ($TMPDIR), else in
// /tmp. It goes when this goes, and also when SIGTERM, SIGINT or SIGHUP ends
// the launcher: from the first one made, the launcher catches these, removes
// every such folder from the event loop and ends by the signal as it would
// have without it. Needs a QCoreApplication.
class RunTimeFolder
{
public:
    RunTimeFolder();
    ~RunTimeFolder();

    RunTimeFolder(const RunTimeFolder &) = delete;
    RunTimeFolder &operator=(const RunTimeFolder &) = delete;

    // False when no folder could be made, or once it is removed.
    bool isValid() const { return !m_path.isEmpty(); }
    // The path of a file in it, or an empty string when it is not valid.
    QString filePath(const QString &name) const;
    void remove();

private:
    QString m_path;
};
