#include "FakePlatform.h"
#include "TestSupport.h"
#include "XvfbServer.h"
#include "launcher/WindowLayout.h"
#include "platform/qt/window/LauncherWindow.h"
#include "platform/qt/window/WindowIcon.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QtGui/private/qguiapplication_p.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ::testing::HasSubstr;

using Files = std::set<std::string>;

const Files AllFiles = {"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"};
const Files NoArchive = {"m1.exe", "libz.dll"};

// A loaded, shown and active launcher window over fake services.
class WindowFixture : public ::testing::Test
{
protected:
    void open(const Files &present)
    {
        platform.present = present;
        window.load();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    template<typename T>
    T *control(const char *name)
    {
        T *widget = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QComboBox *comboGame() { return control<QComboBox>("ComboGame"); }
    QListWidget *comboSong() { return control<QListWidget>("ComboSong"); }
    QPushButton *start() { return control<QPushButton>("Start"); }

    FakePlatform platform;
    LauncherWindow window{platform};
};

// --- Layout -----------------------------------------------------------------

TEST_F(WindowFixture, IsAFixedSizeNormalWindowWithCaptionAndCloseButtonThatQuitsWhenClosed)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    EXPECT_EQ(window.windowTitle(), WindowLayout::Caption);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(window.windowFlags().testFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_QuitOnClose));
}

// What the window asks of a window manager: the functions it offers and the
// decorations drawn for it.
constexpr unsigned MwmHintsFunctions = 0x1;
constexpr unsigned MwmHintsDecorations = 0x2;
constexpr unsigned MwmFunctionMinimize = 0x8;
constexpr unsigned MwmFunctionMaximize = 0x10;
constexpr unsigned MwmFunctionClose = 0x20;
constexpr unsigned MwmDecorationTitle = 0x8;
constexpr unsigned MwmDecorationMinimize = 0x20;
constexpr unsigned MwmDecorationMaximize = 0x40;

// Starts the built launcher in the folder on that X display, with Qt left to
// choose its platform as on a desktop, and waits for its window to show with
// its caption. Returns the window's id, or an empty string when it did not
// appear within thirty seconds.
QString startOnXServer(QProcess &launcher, const QString &folder, const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    launcher.setProcessEnvironment(environment);
    launcher.setWorkingDirectory(folder);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral(CORVALEN), {});
    if (!launcher.waitForStarted(10000))
        return {};

    QProcess search;
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name",
                                             QStringLiteral("^%1$").arg(WindowLayout::Caption)});
    if (!search.waitForFinished(30000) || search.exitCode() != 0) {
        search.kill();
        search.waitForFinished();
        return {};
    }
    return QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
}

// The built launcher on an X server of the test's own, as taskbars and window
// managers see it: its window's properties, read with xprop.
TEST(LauncherWindowOnAnXServer, IsANormalWindowWithoutMinimiseOrMaximiseThatEndsTheLauncherWhenClosed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const std::string &name : AllFiles)
        ASSERT_TRUE(writeFile(folder.path() + "/" + QString::fromStdString(name)));
    XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << "Xvfb did not start";
    QProcess launcher;
    const QString window = startOnXServer(launcher, folder.path(), server.display());
    ASSERT_FALSE(window.isEmpty()) << "the window did not appear";

    QProcess xprop;
    xprop.setProcessEnvironment(launcher.processEnvironment());
    xprop.start(QStringLiteral("xprop"), {"-id", window, "_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR", "_MOTIF_WM_HINTS"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    const QString properties = QString::fromLatin1(xprop.readAllStandardOutput());
    EXPECT_THAT(properties.toStdString(), HasSubstr("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL\n"));
    EXPECT_THAT(properties.toStdString(), HasSubstr("WM_TRANSIENT_FOR:  not found.\n"));
    const QRegularExpression motifHints(QStringLiteral(R"(_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (\w+), (\w+), (\w+))"));
    const QRegularExpressionMatch hints = motifHints.match(properties);
    ASSERT_TRUE(hints.hasMatch()) << properties.toStdString();
    const unsigned given = hints.captured(1).toUInt(nullptr, 0);
    const unsigned functions = hints.captured(2).toUInt(nullptr, 0);
    const unsigned decorations = hints.captured(3).toUInt(nullptr, 0);
    EXPECT_EQ(given, MwmHintsFunctions | MwmHintsDecorations);
    EXPECT_EQ(functions & (MwmFunctionMinimize | MwmFunctionMaximize | MwmFunctionClose), MwmFunctionClose);
    EXPECT_EQ(decorations & (MwmDecorationMinimize | MwmDecorationMaximize | MwmDecorationTitle), MwmDecorationTitle);

    // Closed as a window manager's close button closes it.
    QProcess close;
    close.setProcessEnvironment(launcher.processEnvironment());
    close.start(QStringLiteral(CLOSE_WINDOW), {window});
    ASSERT_TRUE(close.waitForFinished(10000));
    ASSERT_TRUE(launcher.waitForFinished(10000)) << "the launcher runs on with its window closed";
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAll().constData();
}

TEST_F(WindowFixture, FontsAreBoldLabelsAndALargeRegularButton)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    const QFont labelFont = control<QLabel>("Label4")->font();
    EXPECT_DOUBLE_EQ(labelFont.pointSizeF(), 9.75);
    EXPECT_EQ(labelFont.weight(), QFont::Bold);
    const QFont buttonFont = start()->font();
    EXPECT_DOUBLE_EQ(buttonFont.pointSizeF(), 13.5);
    EXPECT_EQ(buttonFont.weight(), QFont::Normal);
    EXPECT_FALSE(buttonFont.italic() || buttonFont.underline() || buttonFont.strikeOut());
}

// --- Keyboard ---------------------------------------------------------------

TEST_F(WindowFixture, FocusStartsInTheGameListAndTabGoesToSongsThenButton)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    EXPECT_EQ(QApplication::focusWidget(), comboGame());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), comboSong());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), start());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), comboGame());
}

TEST_F(WindowFixture, KeysAloneChooseGameAndSongAndLaunch)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    QTest::keyClick(comboGame(), Qt::Key_Down);
    QTest::keyClick(comboGame(), Qt::Key_Down);
    QTest::keyClick(comboGame(), Qt::Key_Tab);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(comboSong(), Qt::Key_Down);
    EXPECT_EQ(comboSong()->currentItem()->text(), "(9)  Blue Blue Skies");
    QTest::keyClick(comboSong(), Qt::Key_Tab);
    QTest::keyClick(start(), Qt::Key_Space);

    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].commandLine, "m1.exe 2 9");
}

struct KeyCase
{
    const char *name;
    const char *focus;
    Qt::Key key;
    std::size_t launches;
};

class KeyOnControl : public WindowFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyOnControl, LaunchesOnlyWhenItPressesTheButton)
{
    const KeyCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    QWidget *focus = control<QWidget>(c.focus);
    focus->setFocus();
    QTest::keyClick(focus, c.key);
    EXPECT_EQ(platform.starts.size(), c.launches);
}

INSTANTIATE_TEST_SUITE_P(LauncherWindow, KeyOnControl,
    ::testing::Values(
        KeyCase{"EnterInGameList", "ComboGame", Qt::Key_Return, 0},
        KeyCase{"EnterInSongList", "ComboSong", Qt::Key_Return, 0},
        KeyCase{"EscapeInSongList", "ComboSong", Qt::Key_Escape, 0},
        KeyCase{"EscapeOnButton", "Start", Qt::Key_Escape, 0},
        KeyCase{"SpaceOnButton", "Start", Qt::Key_Space, 1},
        KeyCase{"EnterOnButton", "Start", Qt::Key_Return, 1}),
    [](const auto &info) { return info.param.name; });

TEST_F(WindowFixture, DoubleClickingASongDoesNothingByItself)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    const QRect row = comboSong()->visualItemRect(comboSong()->item(3));
    QTest::mouseDClick(comboSong()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(comboSong()->currentRow(), 3);
    EXPECT_TRUE(platform.starts.empty());
}

TEST_F(WindowFixture, ClickingTheButtonLaunchesTheSelectedSong)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    comboSong()->setCurrentRow(126);
    QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].commandLine, "m1.exe 0 127");
}

// --- Choosing a game ----------------------------------------------------------

// With no archive present every user choice of a game shows exactly one
// message, so the number of messages counts the game list's clicks.
struct ChoiceCase
{
    const char *name;
    std::function<void(QComboBox *)> act;
    int clicks;
    int index;
};

void pickFromPopup(QComboBox *combo, int row)
{
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QPoint centre = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void turnWheel(QComboBox *combo, int delta)
{
    const QPointF centre = QPointF(combo->rect().center());
    QWheelEvent event(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &event);
}

class GameChoice : public WindowFixture, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(GameChoice, RaisesOneClickPerUserChoiceAndNoneForCode)
{
    const ChoiceCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(NoArchive));
    ASSERT_TRUE(platform.messages.empty());

    ASSERT_NO_FATAL_FAILURE(c.act(comboGame()));
    EXPECT_EQ(int(platform.messages.size()), c.clicks);
    EXPECT_EQ(comboGame()->currentIndex(), c.index);
}

INSTANTIATE_TEST_SUITE_P(LauncherWindow, GameChoice,
    ::testing::Values(
        ChoiceCase{"ArrowDown", [](QComboBox *combo) { QTest::keyClick(combo, Qt::Key_Down); }, 1, 1},
        ChoiceCase{"ArrowUpAtTheTop", [](QComboBox *combo) { QTest::keyClick(combo, Qt::Key_Up); }, 0, 0},
        ChoiceCase{"End", [](QComboBox *combo) { QTest::keyClick(combo, Qt::Key_End); }, 1, 3},
        ChoiceCase{"EndThenHome",
                   [](QComboBox *combo) {
                       QTest::keyClick(combo, Qt::Key_End);
                       QTest::keyClick(combo, Qt::Key_Home);
                   },
                   2, 0},
        ChoiceCase{"TypedCharacter", [](QComboBox *combo) { QTest::keyClicks(combo, "("); }, 1, 1},
        ChoiceCase{"WheelDown", [](QComboBox *combo) { turnWheel(combo, -120); }, 1, 1},
        ChoiceCase{"MousePick", [](QComboBox *combo) { pickFromPopup(combo, 2); }, 1, 2},
        ChoiceCase{"SameEntryAgain", [](QComboBox *combo) { pickFromPopup(combo, 0); }, 1, 0},
        ChoiceCase{"ChangeMadeInCode", [](QComboBox *combo) { combo->setCurrentIndex(2); }, 0, 2}),
    [](const auto &info) { return info.param.name; });

TEST_F(WindowFixture, MissingArchiveDisablesSongsAndButtonSilentlyAtStartup)
{
    ASSERT_NO_FATAL_FAILURE(open(NoArchive));
    EXPECT_EQ(comboSong()->count(), 127);
    EXPECT_EQ(comboSong()->currentRow(), 0);
    EXPECT_FALSE(comboSong()->isEnabled());
    EXPECT_FALSE(start()->isEnabled());
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(WindowFixture, ChoosingAnAvailableGameEnablesSongsAndButton)
{
    ASSERT_NO_FATAL_FAILURE(open({"m1.exe", "libz.dll", "vf.zip"}));
    QTest::keyClick(comboGame(), Qt::Key_Down);
    EXPECT_EQ(comboSong()->item(0)->text(), "(1)  Main theme");
    EXPECT_TRUE(comboSong()->isEnabled());
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_TRUE(platform.messages.empty());
}

// --- Screen readers -------------------------------------------------------------

// The entries that the window presents to screen readers as focused, in order:
// a control itself by its name, an entry of a list as "Name[row]"; the game
// list's entries are those of its pop-up list.
std::vector<std::string> *focusLog = nullptr;

void recordFocus(QAccessibleEvent *event)
{
    if (!focusLog || event->type() != QAccessible::Focus)
        return;
    QObject *object = event->object();
    if (auto *view = qobject_cast<QAbstractItemView *>(object); view && object->objectName().isEmpty())
        object = view->window()->parent();  // the drop-down list whose pop-up list this is
    std::string entry = object->objectName().toStdString();
    if (event->child() >= 0)
        entry += "[" + std::to_string(event->child()) + "]";
    focusLog->push_back(entry);
}

struct SpeechCase
{
    const char *name;
    const char *focus;
    std::vector<Qt::Key> keys;
    std::vector<std::string> presented;
};

// A shown window with accessibility on, as when a screen reader runs; the
// events go to the test instead of the platform.
class FocusPresented : public WindowFixture, public ::testing::WithParamInterface<SpeechCase>
{
protected:
    void SetUp() override
    {
        QPlatformAccessibility *accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility();
        ASSERT_NE(accessibility, nullptr);
        QAccessible::installUpdateHandler(recordFocus);
        accessibility->setActive(true);
    }

    void TearDown() override
    {
        focusLog = nullptr;
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
};

TEST_P(FocusPresented, IsTheChosenEntryOfTheControlWithTheFocusAlone)
{
    const SpeechCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open({"m1.exe", "libz.dll", "vrracin.zip", "vf.zip"}));
    control<QWidget>(c.focus)->setFocus();
    QCoreApplication::processEvents();

    std::vector<std::string> presented;
    focusLog = &presented;
    for (Qt::Key key : c.keys)
        QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
    EXPECT_EQ(presented, c.presented);
}

INSTANTIATE_TEST_SUITE_P(LauncherWindow, FocusPresented,
    ::testing::Values(
        SpeechCase{"DownInGameListRefillsSongsSilently", "ComboGame", {Qt::Key_Down}, {"ComboGame[1]"}},
        SpeechCase{"EndInGameList", "ComboGame", {Qt::Key_End}, {"ComboGame[3]"}},
        SpeechCase{"UpAtTheTopOfTheGameList", "ComboGame", {Qt::Key_Up}, {}},
        SpeechCase{"TabToSongList", "ComboGame", {Qt::Key_Tab}, {"ComboSong", "ComboSong[0]"}},
        SpeechCase{"DownInSongList", "ComboSong", {Qt::Key_Down}, {"ComboSong[1]"}},
        SpeechCase{"TabToButton", "ComboSong", {Qt::Key_Tab}, {"Start"}},
        SpeechCase{"TabBackToGameList", "Start", {Qt::Key_Tab}, {"ComboGame", "ComboGame[0]"}}),
    [](const auto &info) { return info.param.name; });

// --- Icon ---------------------------------------------------------------------

// The pictures for HiDPI taskbars follow once the window is up.
TEST_F(WindowFixture, IconHasItsPictureAtEveryDesktopSizeOnceShown)
{
    ASSERT_NO_FATAL_FAILURE(open(AllFiles));
    const QList<QSize> sizes = waveformIcon().availableSizes();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowIcon().availableSizes() == sizes; }, 5000));
}

} // namespace
