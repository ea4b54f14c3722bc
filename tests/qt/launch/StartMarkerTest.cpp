#include "TestSupport.h"
#include "platform/qt/launch/StartMarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ::testing::StartsWith;

// What XDG_RUNTIME_DIR or TMPDIR names.
enum class Place {
    Unset,
    Private,        // this user's, closed to others
    Missing,
    Relative,       // a private folder, by a relative path
    GroupWritable,
    Shared,         // writable by all, sticky, as /tmp is
    Others,         // another user's, as root finds a user's run-time folder after sudo -E or su
    Full,           // private, with no room left
    OwnFolderLinked,    // private, its launcher's folder a link to another private folder
    OwnFolderShared,    // private, its launcher's folder writable by all
};

constexpr char OwnFolder[] = "corvalen-start-markers";

struct PlaceCase
{
    const char *name;
    Place runTimeFolder;    // XDG_RUNTIME_DIR
    Place temporaryFolder;  // TMPDIR
    const char *madeIn;     // "XDG_RUNTIME_DIR", "TMPDIR", or nullptr for nowhere
};

class MarkerPlace : public ::testing::TestWithParam<PlaceCase>
{
protected:
    // The folder's path, or a null array when unset.
    QByteArray make(Place place, const QString &name)
    {
        const QString path = m_root.filePath(name);
        const QByteArray local = QFile::encodeName(path);
        if (place == Place::Unset)
            return {};
        if (place == Place::Full) {
            const QStringList full = fullFolders().filter(QRegularExpression(QLatin1Char('/') + name + QLatin1Char('$')));
            return QFile::encodeName(full.value(0));
        }
        if (place != Place::Missing) {
            EXPECT_EQ(::mkdir(local.constData(), 0700), 0);
        }
        if (place == Place::GroupWritable) {
            EXPECT_EQ(::chmod(local.constData(), 0770), 0);
        }
        if (place == Place::Shared) {
            EXPECT_EQ(::chmod(local.constData(), 01777), 0);
        }
        if (place == Place::Others)
            return othersFolder(local);
        if (place == Place::Relative)
            return QFile::encodeName(QDir::current().relativeFilePath(path));
        const QByteArray own = local + '/' + OwnFolder;
        if (place == Place::OwnFolderLinked) {
            EXPECT_EQ(::mkdir((local + "-elsewhere").constData(), 0700), 0);
            EXPECT_EQ(::symlink((local + "-elsewhere").constData(), own.constData()), 0);
        }
        if (place == Place::OwnFolderShared) {
            EXPECT_EQ(::mkdir(own.constData(), 0700), 0);
            EXPECT_EQ(::chmod(own.constData(), 0777), 0);
        }
        return local;
    }

    // A folder of another user's, closed to others: for root, the folder
    // given to nobody; for any other user, root's own.
    static QByteArray othersFolder(const QByteArray &folder)
    {
        if (::geteuid() != 0)
            return "/root";
        const passwd *nobody = ::getpwnam("nobody");
        EXPECT_NE(nobody, nullptr);
        EXPECT_EQ(::chown(folder.constData(), nobody ? nobody->pw_uid : 0, nobody ? nobody->pw_gid : 0), 0);
        return folder;
    }

    QTemporaryDir m_root;
};

TEST_P(MarkerPlace, IsAPrivateFolderOfThisUsersAndOnlyThat)
{
    const PlaceCase &c = GetParam();
    ASSERT_TRUE(m_root.isValid());
    if (fullFolders().isEmpty() && (c.runTimeFolder == Place::Full || c.temporaryFolder == Place::Full)) {
        // Made here, and covered with full file systems in the child that
        // runs this test again.
        QStringList full;
        for (const auto &[place, name] : {std::pair(c.runTimeFolder, "runtime"), std::pair(c.temporaryFolder, "tmp")}) {
            if (place == Place::Full)
                full << m_root.filePath(QLatin1String(name));
        }
        for (const QString &folder : full)
            ASSERT_TRUE(QDir().mkdir(folder));
        EXPECT_TRUE(rerunWithFullFolders(full));
        return;
    }
    const QByteArray runTimeFolder = make(c.runTimeFolder, QStringLiteral("runtime"));
    const QByteArray temporaryFolder = make(c.temporaryFolder, QStringLiteral("tmp"));
    const EnvironmentChange environment{{"XDG_RUNTIME_DIR", runTimeFolder.isNull() ? nullptr : runTimeFolder.constData()},
                                        {"TMPDIR", temporaryFolder.isNull() ? nullptr : temporaryFolder.constData()}};

    QByteArray path;
    {
        const StartMarker marker;
        path = marker.path();
        ASSERT_EQ(path.isEmpty(), c.madeIn == nullptr) << path.constData();
        if (!c.madeIn)
            return;
        const QByteArray parent = QByteArray(c.madeIn) == "XDG_RUNTIME_DIR" ? runTimeFolder : temporaryFolder;
        EXPECT_THAT(path.toStdString(), StartsWith((parent + '/' + OwnFolder + "/marker-").toStdString()));
        struct stat status {};
        ASSERT_EQ(::lstat(path.constData(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_size, 0);
        EXPECT_FALSE(marker.isRemoved());
    }
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(path)));
}

INSTANTIATE_TEST_SUITE_P(StartMarker, MarkerPlace,
    ::testing::Values(
        PlaceCase{"InTheRunTimeFolder", Place::Private, Place::Private, "XDG_RUNTIME_DIR"},
        PlaceCase{"InTmpdirWithoutARunTimeFolder", Place::Unset, Place::Private, "TMPDIR"},
        PlaceCase{"InTmpdirWhenTheRunTimeFolderIsMissing", Place::Missing, Place::Private, "TMPDIR"},
        PlaceCase{"NeverInARelativeFolder", Place::Relative, Place::Private, "TMPDIR"},
        PlaceCase{"NeverInAFolderItsGroupMayWriteTo", Place::GroupWritable, Place::Private, "TMPDIR"},
        PlaceCase{"NeverInAFolderAllMayWriteTo", Place::Shared, Place::Private, "TMPDIR"},
        PlaceCase{"NeverInAnotherUsersFolder", Place::Others, Place::Private, "TMPDIR"},
        PlaceCase{"InTmpdirWhenTheRunTimeFolderIsFull", Place::Full, Place::Private, "TMPDIR"},
        PlaceCase{"NeverInItsFolderWhenThatIsALink", Place::OwnFolderLinked, Place::Private, "TMPDIR"},
        PlaceCase{"NeverInItsFolderWhenAllMayWriteToIt", Place::OwnFolderShared, Place::Private, "TMPDIR"},
        PlaceCase{"NowhereWhenTmpdirIsShared", Place::Unset, Place::Shared, nullptr},
        PlaceCase{"NowhereWhenBothAreFull", Place::Full, Place::Full, nullptr},
        PlaceCase{"NowhereWithoutEither", Place::Unset, Place::Unset, nullptr}),
    [](const auto &info) { return info.param.name; });

// A private run-time folder of the test's own.
class MarkerFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QByteArray folder() const { return QFile::encodeName(m_root.path()); }
    QString ownFolder() const { return m_root.filePath(QLatin1String(OwnFolder)); }

    QTemporaryDir m_root;
    const EnvironmentChange m_environment{{"XDG_RUNTIME_DIR", QFile::encodeName(m_root.path()).constData()},
                                          {"TMPDIR", nullptr}};
};

TEST_F(MarkerFixture, IsRemovedOnceTheCommandRemovesIt)
{
    const StartMarker marker;
    ASSERT_FALSE(marker.path().isEmpty());
    ASSERT_EQ(::unlink(marker.path().constData()), 0);
    EXPECT_TRUE(marker.isRemoved());
}

struct TakenCase
{
    const char *name;
    bool (*take)(const QByteArray &path, const QByteArray &victim);
};

class TakenName : public MarkerFixture, public ::testing::WithParamInterface<TakenCase>
{
};

// Whatever takes the marker's name is left alone, and so is what it leads to.
TEST_P(TakenName, IsLeftAsItIs)
{
    const QByteArray victim = folder() + "/victim";
    ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("victim")));
    ASSERT_TRUE(writeFile(m_root.filePath(QStringLiteral("victim/precious"))));
    QByteArray path;
    {
        const StartMarker marker;
        path = marker.path();
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(GetParam().take(path, victim));
    }
    struct stat status {};
    EXPECT_EQ(::lstat(path.constData(), &status), 0);
    EXPECT_TRUE(QFileInfo::exists(m_root.filePath(QStringLiteral("victim/precious"))));
}

bool linkToFolder(const QByteArray &path, const QByteArray &victim)
{
    return ::unlink(path.constData()) == 0 && ::symlink(victim.constData(), path.constData()) == 0;
}

INSTANTIATE_TEST_SUITE_P(StartMarker, TakenName,
    ::testing::Values(
        TakenCase{"ByALinkToAFolder", linkToFolder},
        TakenCase{"ByALinkToAFile",
                  [](const QByteArray &path, const QByteArray &victim) {
                      return ::unlink(path.constData()) == 0
                          && ::symlink((victim + "/precious").constData(), path.constData()) == 0;
                  }},
        TakenCase{"ByALinkOnceItIsMovedAway",
                  [](const QByteArray &path, const QByteArray &victim) {
                      return ::rename(path.constData(), (path + ".moved").constData()) == 0
                          && ::symlink(victim.constData(), path.constData()) == 0;
                  }},
        TakenCase{"ByAFolder",
                  [](const QByteArray &path, const QByteArray &) {
                      return ::unlink(path.constData()) == 0 && ::mkdir(path.constData(), 0700) == 0;
                  }}),
    [](const auto &info) { return info.param.name; });

// Holds a marker in a process of its own, as a launcher does while its
// terminal starts.
class Holder
{
public:
    explicit Holder(const QByteArray &runTimeFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QFile::decodeName(runTimeFolder));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(HOLD_START_MARKER));
        if (m_process.waitForReadyRead(10000))
            m_path = m_process.readLine().trimmed();
    }
    ~Holder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    QByteArray path() const { return m_path; }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QByteArray m_path;
};

TEST_F(MarkerFixture, TheNextMarkerRemovesThoseOfLaunchersKilledBeforeTheyCouldAndNoOther)
{
    Holder killed(folder());
    Holder running(folder());
    ASSERT_FALSE(killed.path().isEmpty());
    ASSERT_FALSE(running.path().isEmpty());
    killed.kill();

    const StartMarker marker;
    ASSERT_FALSE(marker.path().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(killed.path())));
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(running.path())));
    EXPECT_EQ(QDir(ownFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 2);
}

// A file of the user's, which no launcher holds locked, as the folder had it
// before the launcher made its marker: where, under which name, and how.
struct UsersFileCase
{
    const char *name;
    const char *path;       // in the private folder
    bool (*make)(const QString &path);
};

class UsersFile : public MarkerFixture, public ::testing::WithParamInterface<UsersFileCase>
{
};

TEST_P(UsersFile, IsNeverRemovedWhateverItsName)
{
    const QString path = m_root.filePath(QLatin1String(GetParam().path));
    ASSERT_TRUE(QDir(m_root.path()).mkdir(QLatin1String(OwnFolder)));
    ASSERT_TRUE(GetParam().make(path));
    {
        const StartMarker marker;
        ASSERT_FALSE(marker.path().isEmpty());
    }
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
}

bool emptyFile(const QString &path)
{
    return writeFile(path, {});
}

bool hardLinkToAnEmptyFile(const QString &path)
{
    const QString original = path + QLatin1String("-original");
    return writeFile(original, {})
        && ::link(QFile::encodeName(original).constData(), QFile::encodeName(path).constData()) == 0;
}

INSTANTIATE_TEST_SUITE_P(StartMarker, UsersFile,
    ::testing::Values(
        UsersFileCase{"AnArchiveOfItsName", "corvalen-1.2.0.tar.gz",
                      [](const QString &path) { return bool(writeFile(path)); }},
        UsersFileCase{"AHardLinkOfItsName", "corvalen-copy", hardLinkToAnEmptyFile},
        UsersFileCase{"AnEmptyFileOfItsName", "corvalen-notes.txt", emptyFile},
        UsersFileCase{"AFileWithContentInItsFolder", "corvalen-start-markers/marker-1", [](const QString &path) {
                          return bool(writeFile(path));
                      }},
        UsersFileCase{"AHardLinkInItsFolder", "corvalen-start-markers/marker-2", hardLinkToAnEmptyFile},
        UsersFileCase{"ALinkInItsFolder", "corvalen-start-markers/marker-3", [](const QString &path) {
                          return writeFile(path + QLatin1String("-target"), {})
                              && QFile::link(path + QLatin1String("-target"), path);
                      }},
        UsersFileCase{"AnEmptyFileOfAnotherModeInItsFolder", "corvalen-start-markers/marker-4",
                      [](const QString &path) {
                          return emptyFile(path) && ::chmod(QFile::encodeName(path).constData(), 0644) == 0;
                      }}),
    [](const auto &info) { return info.param.name; });

} // namespace
