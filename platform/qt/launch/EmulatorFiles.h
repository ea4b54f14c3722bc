#pragma once

#include <QByteArrayList>

#include <string>
#include <vector>

// What M1's Linux builds are called, which m1.exe beside them overrides, and
// the library that its Windows builds alone read.
inline constexpr char LinuxEmulatorFileName[] = "m1";
inline constexpr char WindowsLibraryFileName[] = "libz.dll";

// Where the emulator and the files it reads are. The emulator is looked for
// by bare name in a list of folders, first match wins; it reads its library
// and its archives in its own folder, so they are looked for there alone.
// Paths are bytes, as the system has them: a folder whose name is not UTF-8
// is found and used like any other.
class EmulatorFiles
{
public:
    // The launcher's own folder, the working directory, then corvalen in the
    // user's data folder ($XDG_DATA_HOME) and in each of the system's
    // ($XDG_DATA_DIRS).
    static QByteArrayList defaultSearchFolders();
    // corvalen in the user's data folder: where the launcher's menu entry
    // finds the files, and where a user with no other place puts them.
    static QByteArray userDataFolder();
    // The folder of a file that locate found.
    static QByteArray folderOf(const QByteArray &path);

    explicit EmulatorFiles(QByteArrayList searchFolders);

    // The path of the first readable regular file of that name in the search
    // folders, or an empty array. The emulator is also found by the name of
    // its Linux builds, if executable, where no m1.exe stands beside it.
    QByteArray locate(const QByteArray &fileName) const;
    // The path of a readable regular file of that name in the folder where
    // locate finds the emulator, or an empty array.
    QByteArray locateBesideEmulator(const QByteArray &fileName) const;
    // Whether one of the search folders holds a folder of that name.
    bool isFolderInSearchPath(const QByteArray &fileName) const;
    // Whether the path names a readable regular file.
    static bool isFile(const QByteArray &path);
    // The folders, in full, where the emulator found looks for its archives
    // when it has a game database: those of the m1.ini beside it, exactly so
    // named, relative ones in its folder.
    std::vector<std::string> romFolders() const;

    const QByteArrayList &searchFolders() const { return m_searchFolders; }

private:
    QByteArrayList m_searchFolders;
};
