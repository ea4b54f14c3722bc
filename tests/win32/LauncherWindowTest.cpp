#include "FakePlatform.h"
#include "launcher/WaveformIcon.h"
#include "launcher/WindowLayout.h"
#include "platform/win32/LauncherWindow.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/TextConversion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using Files = std::set<std::string>;

const Files AllFiles = {"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"};

int toPixels(int twips, int dpi)
{
    return int(std::lround(double(twips) * dpi / WindowLayout::TwipsPerInch));
}

int screenDpi(int index)
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::wstring windowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The real window with its real controls, over fake services, so that the
// test can see each click the controls raise as a call of a service.
class LauncherWindowTest : public ::testing::Test
{
protected:
    explicit LauncherWindowTest(Files present = AllFiles)
        : platform(std::move(present))
    {
    }

    HWND control(int id) const { return GetDlgItem(window.handle(), id); }

    // Handles what is waiting, as the program's message loop would.
    void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            window.dispatch(message);
    }

    // A key pressed while the control has the focus.
    void press(int id, WPARAM key)
    {
        SetFocus(control(id));
        PostMessageW(control(id), WM_KEYDOWN, key, 1);
        PostMessageW(control(id), WM_KEYUP, key, 0xC0000001);
        pump();
    }

    std::wstring songEntry(int index) const
    {
        wchar_t text[256] = {};
        SendMessageW(control(LauncherWindow::ComboSongId), LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
        return text;
    }

    FakePlatform platform;
    LauncherWindow window{platform};
};

// --- Layout -----------------------------------------------------------------

struct PlacedControl
{
    const char *name;
    int id;
    WindowLayout::TwipsRect twips;
    const wchar_t *windowClass;
    const char *caption;
};

class ControlPlacement : public LauncherWindowTest, public ::testing::WithParamInterface<PlacedControl>
{
};

TEST_P(ControlPlacement, StandsWhereItsTwipsSayThroughTheScreenDpi)
{
    const PlacedControl &placed = GetParam();
    const HWND child = control(placed.id);
    ASSERT_NE(child, nullptr);

    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT *>(&rect), 2);
    const int dpiX = screenDpi(LOGPIXELSX);
    const int dpiY = screenDpi(LOGPIXELSY);
    EXPECT_EQ(rect.left, toPixels(placed.twips.left, dpiX));
    EXPECT_EQ(rect.top, toPixels(placed.twips.top, dpiY));
    EXPECT_EQ(rect.right - rect.left, toPixels(placed.twips.width, dpiX));
    // A drop-down list sizes its closed box to its font.
    if (placed.id != LauncherWindow::ComboGameId) {
        EXPECT_EQ(rect.bottom - rect.top, toPixels(placed.twips.height, dpiY));
    }

    wchar_t windowClass[64] = {};
    GetClassNameW(child, windowClass, 64);
    EXPECT_EQ(_wcsicmp(windowClass, placed.windowClass), 0) << toUtf8(windowClass);
    EXPECT_EQ(windowText(child), toWide(placed.caption));
}

INSTANTIATE_TEST_SUITE_P(
    Window, ControlPlacement,
    ::testing::Values(
        PlacedControl{"ComboSong", LauncherWindow::ComboSongId, WindowLayout::ComboSong, L"ListBox", ""},
        PlacedControl{"Start", LauncherWindow::StartId, WindowLayout::Start, L"Button", WindowLayout::StartCaption},
        PlacedControl{"ComboGame", LauncherWindow::ComboGameId, WindowLayout::ComboGame, L"ComboBox", ""},
        PlacedControl{"Label4", LauncherWindow::Label4Id, WindowLayout::Label4, L"Static", WindowLayout::Label4Caption},
        PlacedControl{"Label3", LauncherWindow::Label3Id, WindowLayout::Label3, L"Static", WindowLayout::Label3Caption},
        PlacedControl{"Label2", LauncherWindow::Label2Id, WindowLayout::Label2, L"Static", WindowLayout::Label2Caption},
        PlacedControl{"Label1", LauncherWindow::Label1Id, WindowLayout::Label1, L"Static", WindowLayout::Label1Caption}),
    [](auto &i) { return i.param.name; });

TEST_F(LauncherWindowTest, IsACentredFixedToolWindowWithItsCaptionIconAndClientSize)
{
    const HWND frame = window.handle();
    EXPECT_EQ(windowText(frame), L"Corvalen 0.5 r2");

    const LONG style = GetWindowLongW(frame, GWL_STYLE);
    EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    // The waveform from the program's resources is the window's icon.
    EXPECT_NE(GetClassLongPtrW(frame, GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(frame, GCLP_HICONSM), 0u);

    RECT outer{};
    RECT workArea{};
    GetWindowRect(frame, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    EXPECT_LE(std::abs((outer.left - workArea.left) - (workArea.right - outer.right)), 1);
    EXPECT_LE(std::abs((outer.top - workArea.top) - (workArea.bottom - outer.bottom)), 1);

    RECT client{};
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, toPixels(WindowLayout::ClientWidth, screenDpi(LOGPIXELSX)));
    EXPECT_EQ(client.bottom, toPixels(WindowLayout::ClientHeight, screenDpi(LOGPIXELSY)));

    const LONG labelStyle = GetWindowLongW(control(LauncherWindow::Label1Id), GWL_STYLE);
    EXPECT_EQ(labelStyle & SS_TYPEMASK, SS_CENTER);
    const LONG gameStyle = GetWindowLongW(control(LauncherWindow::ComboGameId), GWL_STYLE);
    EXPECT_EQ(gameStyle & 0x3, CBS_DROPDOWNLIST);
    EXPECT_FALSE(gameStyle & CBS_SORT);
    EXPECT_FALSE(GetWindowLongW(control(LauncherWindow::ComboSongId), GWL_STYLE) & LBS_SORT);
}

struct FontCase
{
    const char *name;
    int id;
    WindowLayout::FontSpec font;
};

class ControlFont : public LauncherWindowTest, public ::testing::WithParamInterface<FontCase>
{
};

TEST_P(ControlFont, IsTheNamedFaceAtItsPointSizeAndWeight)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control(GetParam().id), WM_GETFONT, 0, 0));
    LOGFONTW described{};
    ASSERT_NE(GetObjectW(font, sizeof described, &described), 0);
    EXPECT_EQ(std::wstring(described.lfFaceName), toWide(GetParam().font.family));
    EXPECT_EQ(described.lfHeight, -std::lround(GetParam().font.pointSize * screenDpi(LOGPIXELSY) / 72.0));
    EXPECT_EQ(described.lfWeight, GetParam().font.weight);
    EXPECT_FALSE(described.lfItalic || described.lfUnderline || described.lfStrikeOut);
}

INSTANTIATE_TEST_SUITE_P(Window, ControlFont,
                         ::testing::Values(FontCase{"Start", LauncherWindow::StartId, WindowLayout::ButtonFont},
                                           FontCase{"Label1", LauncherWindow::Label1Id, WindowLayout::LabelFont},
                                           FontCase{"Label4", LauncherWindow::Label4Id, WindowLayout::LabelFont}),
                         [](auto &i) { return i.param.name; });

TEST_F(LauncherWindowTest, FocusStartsInTheGameListAndTabGoesToSongsThenButton)
{
    window.load();
    window.show();
    pump();

    const HWND game = control(LauncherWindow::ComboGameId);
    const HWND songs = control(LauncherWindow::ComboSongId);
    const HWND start = control(LauncherWindow::StartId);
    EXPECT_EQ(GetFocus(), game);
    EXPECT_EQ(GetNextDlgTabItem(window.handle(), game, FALSE), songs);
    EXPECT_EQ(GetNextDlgTabItem(window.handle(), songs, FALSE), start);
    EXPECT_EQ(GetNextDlgTabItem(window.handle(), start, FALSE), game);

    press(LauncherWindow::ComboGameId, VK_TAB);
    EXPECT_EQ(GetFocus(), songs);
}

// --- Lists and button -------------------------------------------------------

TEST_F(LauncherWindowTest, StartUpFillsTheRealListsThroughTheSelection)
{
    window.load();

    const HWND game = control(LauncherWindow::ComboGameId);
    EXPECT_EQ(SendMessageW(game, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(game, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(control(LauncherWindow::ComboSongId), LB_GETCOUNT, 0, 0), 127);
    EXPECT_EQ(SendMessageW(control(LauncherWindow::ComboSongId), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(songEntry(0), L"(1)  Time Bonus");
    EXPECT_EQ(songEntry(126), L"(127)  ");
}

TEST_F(LauncherWindowTest, ButtonStartsTheSelectedSongAndListKeysDoNot)
{
    window.load();
    window.show();
    press(LauncherWindow::ComboGameId, VK_DOWN);
    press(LauncherWindow::ComboGameId, VK_DOWN);
    press(LauncherWindow::ComboSongId, VK_END);
    // Enter and Escape in a list press no button.
    press(LauncherWindow::ComboSongId, VK_RETURN);
    press(LauncherWindow::ComboSongId, VK_ESCAPE);
    press(LauncherWindow::ComboGameId, VK_RETURN);
    EXPECT_TRUE(platform.starts.empty());

    press(LauncherWindow::StartId, VK_SPACE);
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].commandLine, "m1.exe 2 127");
    EXPECT_EQ(platform.starts[0].showState, SW_SHOWNORMAL);
}

// Game 1's archive is missing, so each click of the game list that lands on
// it shows exactly one message: the messages count the clicks.
class GameListClicks : public LauncherWindowTest
{
protected:
    GameListClicks()
        : LauncherWindowTest({"m1.exe", "libz.dll", "vrracin.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"})
    {
        window.load();
        window.show();
        pump();
    }

    HWND game() const { return control(LauncherWindow::ComboGameId); }
    bool enabled(int id) const { return IsWindowEnabled(control(id)); }

    // Drops the game list's entries down, as a click on its arrow does.
    void openGameList()
    {
        SendMessageW(game(), CB_SHOWDROPDOWN, TRUE, 0);
        pump();
    }
};

TEST_F(GameListClicks, ArrowKeyChoiceRaisesOneClick)
{
    press(LauncherWindow::ComboGameId, VK_DOWN);

    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(songEntry(0), L"(1)  Main theme");
    EXPECT_FALSE(enabled(LauncherWindow::ComboSongId));
    EXPECT_FALSE(enabled(LauncherWindow::StartId));

    press(LauncherWindow::ComboGameId, VK_DOWN);
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(songEntry(0), L"(1)  Select A Car");
    EXPECT_TRUE(enabled(LauncherWindow::ComboSongId));
    EXPECT_TRUE(enabled(LauncherWindow::StartId));
}

TEST_F(GameListClicks, ChoosingTheSameEntryAgainRaisesOneClick)
{
    press(LauncherWindow::ComboGameId, VK_DOWN);
    ASSERT_EQ(platform.messages.size(), 1u);

    // Open the list and confirm the entry that is already selected.
    openGameList();
    press(LauncherWindow::ComboGameId, VK_RETURN);

    EXPECT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(SendMessageW(game(), CB_GETCURSEL, 0, 0), 1);
}

TEST_F(GameListClicks, ChoiceInTheOpenListRaisesOneClickAndCancelNone)
{
    openGameList();
    press(LauncherWindow::ComboGameId, VK_DOWN);
    press(LauncherWindow::ComboGameId, VK_RETURN);
    EXPECT_EQ(platform.messages.size(), 1u);

    openGameList();
    press(LauncherWindow::ComboGameId, VK_ESCAPE);
    EXPECT_EQ(platform.messages.size(), 1u);
}

// --- Resources --------------------------------------------------------------

class WaveformIconResource : public ::testing::TestWithParam<int>
{
};

// The icon linked into the program, drawn by Windows, shows the waveform.
TEST_P(WaveformIconResource, ShowsTheWaveformInBlackAndBrightGreen)
{
    const int size = GetParam();
    const auto icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CORVALEN_ICON), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    // A red background would show through anything that is not opaque.
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, red);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();

    const auto *pixels = static_cast<const std::uint32_t *>(bits);
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t expected = WaveformIcon::isGreenAt(size, x, y) ? 0x00FF00 : 0x000000;
            wrong += (pixels[y * size + x] & 0xFFFFFF) != expected;
        }
    EXPECT_EQ(wrong, 0);

    SelectObject(dc, previous);
    DeleteObject(red);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyIcon(icon);
}

INSTANTIATE_TEST_SUITE_P(Size, WaveformIconResource, ::testing::Values(16, 24, 32, 48, 256),
                         [](auto &i) { return "Pixels" + std::to_string(i.param); });

TEST(VersionResource, NamesTheProductAndItsVersion)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));

    const auto value = [&data](const wchar_t *name) {
        wchar_t *text = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void **>(&text), &length) || !length)
            return std::wstring();
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), L"Corvalen");
    EXPECT_EQ(value(L"ProductVersion"), L"0.5 r2");
}

} // namespace
