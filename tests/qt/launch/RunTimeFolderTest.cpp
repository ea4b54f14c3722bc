#include "TestSupport.h"
#include "platform/qt/launch/RunTimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What XDG_RUNTIME_DIR or TMPDIR names.
enum class Place { Unset, Usable, Missing, Proc, Unwritable, Full };

struct PlaceCase
{
    const char *name;
    Place runTimeFolder;    // XDG_RUNTIME_DIR
    Place temporaryFolder;  // TMPDIR
    bool tmpFull;           // /tmp too
    const char *madeIn;     // "XDG_RUNTIME_DIR", "TMPDIR", "/tmp", or nullptr for nowhere
};

class RunTimeFolderPlace : public ::testing::TestWithParam<PlaceCase>
{
protected:
    // The folder's path, or a null array when unset.
    QByteArray make(Place place, const QString &name)
    {
        const QString path = m_root.filePath(name);
        switch (place) {
        case Place::Unset:
            return {};
        case Place::Usable:
            EXPECT_TRUE(QDir().mkdir(path));
            break;
        case Place::Missing:
            break;
        case Place::Proc:
            return "/proc";
        case Place::Unwritable:
            EXPECT_TRUE(QDir().mkdir(path));
            EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            break;
        case Place::Full:
            return QFile::encodeName(fullFolders().value(0));
        }
        return QFile::encodeName(path);
    }

    QTemporaryDir m_root;
};

TEST_P(RunTimeFolderPlace, IsTheFirstThatCanBeMadeAndNeverInRoot)
{
    const PlaceCase &c = GetParam();
    ASSERT_TRUE(m_root.isValid());
    if (fullFolders().isEmpty() && (c.temporaryFolder == Place::Full || c.tmpFull)) {
        QStringList full;
        if (c.temporaryFolder == Place::Full) {
            full << m_root.filePath(QStringLiteral("full"));
            ASSERT_TRUE(QDir().mkdir(full.last()));
        }
        if (c.tmpFull)
            full << QStringLiteral("/tmp");
        EXPECT_TRUE(rerunWithFullFolders(full));
        return;
    }
    if (c.temporaryFolder == Place::Unwritable && readsEveryFile()) {
        EXPECT_TRUE(rerunBoundByFilePermissions());
        return;
    }
    const QByteArray runTimeFolder = make(c.runTimeFolder, QStringLiteral("runtime"));
    const QByteArray temporaryFolder = make(c.temporaryFolder, QStringLiteral("tmp"));
    const EnvironmentChange environment{{"XDG_RUNTIME_DIR", runTimeFolder.isNull() ? nullptr : runTimeFolder.constData()},
                                        {"TMPDIR", temporaryFolder.isNull() ? nullptr : temporaryFolder.constData()}};

    QString made;
    {
        RunTimeFolder folder;
        ASSERT_EQ(folder.isValid(), c.madeIn != nullptr);
        if (!c.madeIn)
            return;
        made = QFileInfo(folder.filePath(QStringLiteral("file"))).absolutePath();
        const QString parent = QLatin1String(c.madeIn) == QLatin1String("XDG_RUNTIME_DIR") ? QFile::decodeName(runTimeFolder)
                             : QLatin1String(c.madeIn) == QLatin1String("TMPDIR")        ? QFile::decodeName(temporaryFolder)
                                                                                           : QStringLiteral("/tmp");
        EXPECT_EQ(QFileInfo(made).absolutePath(), parent);
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QLatin1String("corvalen-"))) << made.toStdString();
        EXPECT_TRUE(QFileInfo(made).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(made));
}

INSTANTIATE_TEST_SUITE_P(RunTimeFolder, RunTimeFolderPlace,
    ::testing::Values(
        PlaceCase{"InTheRunTimeFolder", Place::Usable, Place::Usable, false, "XDG_RUNTIME_DIR"},
        PlaceCase{"InTmpdirWithoutARunTimeFolder", Place::Unset, Place::Usable, false, "TMPDIR"},
        PlaceCase{"InTmpdirWhenTheRunTimeFolderIsMissing", Place::Missing, Place::Usable, false, "TMPDIR"},
        PlaceCase{"InTmpWhenTmpdirIsMissing", Place::Unset, Place::Missing, false, "/tmp"},
        PlaceCase{"InTmpWhenTmpdirIsProc", Place::Unset, Place::Proc, false, "/tmp"},
        PlaceCase{"InTmpWhenTmpdirIsUnwritable", Place::Unset, Place::Unwritable, false, "/tmp"},
        PlaceCase{"InTmpWhenTmpdirIsFull", Place::Unset, Place::Full, false, "/tmp"},
        PlaceCase{"NowhereWhenTmpIsFullToo", Place::Unset, Place::Full, true, nullptr}),
    [](const auto &info) { return info.param.name; });

} // namespace
