#include "FakePlatform.h"
#include "launcher/WaveformIcon.h"
#include "launcher/WindowLayout.h"
#include "platform/win32/LauncherWindow.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/TextConversion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Files = std::set<std::string>;

const Files AllFiles = {"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"};

using WindowLayout::toPixels;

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

    // What Windows sends when the window moves to a monitor of another DPI:
    // the new DPI and the window's rectangle there, at the same place.
    void changeDpi(UINT dpi)
    {
        RECT frame{0, 0, toPixels(WindowLayout::ClientWidth, int(dpi)), toPixels(WindowLayout::ClientHeight, int(dpi))};
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(window.handle(), GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongW(window.handle(), GWL_EXSTYLE)));
        RECT outer{};
        GetWindowRect(window.handle(), &outer);
        OffsetRect(&frame, outer.left - frame.left, outer.top - frame.top);
        SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
    }

    // Another window of the program takes the activation and gives it back,
    // as a message box, Alt+Tab or a click elsewhere and back would.
    void activateAnotherWindowAndBack()
    {
        const HWND other = CreateWindowExW(0, L"STATIC", L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                           nullptr, nullptr, nullptr, nullptr);
        SetActiveWindow(other);
        pump();
        EXPECT_EQ(GetActiveWindow(), other);
        DestroyWindow(other);
        SetActiveWindow(window.handle());
        pump();
    }

    // A click of the mouse in the middle of the control.
    void click(int id, UINT down = WM_LBUTTONDOWN)
    {
        RECT rect{};
        GetClientRect(control(id), &rect);
        const LPARAM middle = MAKELPARAM(rect.right / 2, rect.bottom / 2);
        PostMessageW(control(id), down, MK_LBUTTON, middle);
        PostMessageW(control(id), WM_LBUTTONUP, 0, middle);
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

// Where a control stands, within a pixel of its twips at that DPI.
void expectPlaced(HWND window, HWND child, const WindowLayout::TwipsRect &twips, bool sizedByFont, int dpi)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&rect), 2);
    EXPECT_NEAR(rect.left, toPixels(twips.left, dpi), 1);
    EXPECT_NEAR(rect.top, toPixels(twips.top, dpi), 1);
    EXPECT_NEAR(rect.right - rect.left, toPixels(twips.width, dpi), 1);
    // A drop-down list sizes its closed box to its font.
    if (!sizedByFont) {
        EXPECT_NEAR(rect.bottom - rect.top, toPixels(twips.height, dpi), 1);
    }
}

TEST_P(ControlPlacement, StandsWhereItsTwipsSayAtTheScreenDpiAndAfterAChange)
{
    const PlacedControl &placed = GetParam();
    const HWND child = control(placed.id);
    ASSERT_NE(child, nullptr);

    {
        SCOPED_TRACE("at the screen's DPI");
        expectPlaced(window.handle(), child, placed.twips, placed.id == LauncherWindow::ComboGameId,
                     screenDpi(LOGPIXELSY));
    }
    {
        // Moved to a monitor at 150%.
        SCOPED_TRACE("after a change to 144 DPI");
        changeDpi(144);
        expectPlaced(window.handle(), child, placed.twips, placed.id == LauncherWindow::ComboGameId, 144);
    }

    wchar_t windowClass[64] = {};
    GetClassNameW(child, windowClass, 64);
    EXPECT_EQ(_wcsicmp(windowClass, placed.windowClass), 0) << fromWide(windowClass);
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
    EXPECT_EQ(windowText(frame), L"Corvalen " CORVALEN_VERSION_TEXT);

    const LONG style = GetWindowLongW(frame, GWL_STYLE);
    EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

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

int iconSize(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

class WindowIcon : public LauncherWindowTest, public ::testing::WithParamInterface<int>
{
};

// The waveform from the program's resources, in the sizes Windows draws
// the caption's and the taskbar's icons at the window's DPI.
TEST_P(WindowIcon, HasTheSizesOfTheWindowsDpi)
{
    const int dpi = GetParam();
    changeDpi(UINT(dpi));

    const auto icon = [this](WPARAM which) {
        return reinterpret_cast<HICON>(SendMessageW(window.handle(), WM_GETICON, which, 0));
    };
    EXPECT_EQ(iconSize(icon(ICON_SMALL)), 16 * dpi / 96);
    EXPECT_EQ(iconSize(icon(ICON_BIG)), 32 * dpi / 96);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowIcon, ::testing::Values(96, 144, 192),
                         [](auto &i) { return "At" + std::to_string(i.param); });

// The font GDI has actually selected for a control's text.
struct SelectedFont
{
    std::wstring face;
    TEXTMETRICW metrics{};
};

SelectedFont selectedFont(HWND control)
{
    SelectedFont selected;
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    selected.face = face;
    GetTextMetricsW(dc, &selected.metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return selected;
}

// The character height of the system's message font at the screen's DPI.
int messageFontHeight()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return std::abs(metrics.lfMessageFont.lfHeight);
}

struct FontCase
{
    const char *name;
    int id;
    // The font asked for; none for the system's message font.
    const WindowLayout::FontSpec *font;
};

class ControlFont : public LauncherWindowTest, public ::testing::WithParamInterface<std::tuple<FontCase, UINT>>
{
};

// The text is drawn with a scalable font whose height follows the DPI, not
// a bitmap font at the nearest size it has.
TEST_P(ControlFont, IsAScalableFaceWhoseHeightFollowsTheDpi)
{
    const auto &[wanted, dpi] = GetParam();
    changeDpi(dpi);

    const SelectedFont selected = selectedFont(control(wanted.id));
    const TEXTMETRICW &metrics = selected.metrics;
    const double height = wanted.font ? wanted.font->pointSize * dpi / 72.0
                                      : double(messageFontHeight()) * dpi / screenDpi(LOGPIXELSY);
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, height, 2) << fromWide(selected.face);
    EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE) << fromWide(selected.face);
    EXPECT_FALSE(metrics.tmItalic || metrics.tmUnderlined || metrics.tmStruckOut);
    if (wanted.font) {
        // The design of "MS Sans Serif" that scales, by its TrueType name.
        // Wine has no font of that name and picks another TrueType one.
        LOGFONTW asked{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(wanted.id), WM_GETFONT, 0, 0)), sizeof asked, &asked);
        EXPECT_EQ(std::wstring(asked.lfFaceName), L"Microsoft Sans Serif");
        EXPECT_EQ(metrics.tmWeight, wanted.font->weight);
        EXPECT_EQ(metrics.tmCharSet, ANSI_CHARSET);
    }
}

const FontCase FontCases[] = {
    {"Start", LauncherWindow::StartId, &WindowLayout::ButtonFont},
    {"Label1", LauncherWindow::Label1Id, &WindowLayout::LabelFont},
    {"Label4", LauncherWindow::Label4Id, &WindowLayout::LabelFont},
    {"ComboGame", LauncherWindow::ComboGameId, nullptr},
    {"ComboSong", LauncherWindow::ComboSongId, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Window, ControlFont,
                         ::testing::Combine(::testing::ValuesIn(FontCases), ::testing::Values(96u, 144u, 192u)),
                         [](auto &i) {
                             return std::string(std::get<0>(i.param).name) + "At"
                                    + std::to_string(std::get<1>(i.param));
                         });

TEST_F(LauncherWindowTest, DpiChangeTakesTheSuggestedRectangle)
{
    changeDpi(144);

    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_NEAR(client.right, toPixels(WindowLayout::ClientWidth, 144), 1);
    EXPECT_NEAR(client.bottom, toPixels(WindowLayout::ClientHeight, 144), 1);
}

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

// --- Screen readers ---------------------------------------------------------

// Screen readers name a control that has no text of its own, as the lists,
// after the label just before it among the child windows (Wine's
// accessibility interface does not answer for these controls, so the order
// itself is checked): the children follow one another as the window shows
// them, top to bottom.
TEST_F(LauncherWindowTest, ChildWindowsFollowTheOrderOnScreenEachListAfterItsLabel)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window.handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);

    const std::vector<HWND> onScreen = {
        control(LauncherWindow::Label1Id), control(LauncherWindow::ComboGameId), control(LauncherWindow::Label3Id),
        control(LauncherWindow::ComboSongId), control(LauncherWindow::Label2Id), control(LauncherWindow::StartId),
        control(LauncherWindow::Label4Id)};
    EXPECT_EQ(children, onScreen);
}

// --- Focus --------------------------------------------------------------------

class FocusOnReactivation : public LauncherWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FocusOnReactivation, ComesBackToTheControlThatHadIt)
{
    window.load();
    window.show();
    pump();
    SetFocus(control(GetParam()));

    activateAnotherWindowAndBack();

    EXPECT_EQ(GetFocus(), control(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Window, FocusOnReactivation,
                         ::testing::Values(LauncherWindow::ComboSongId, LauncherWindow::StartId),
                         [](auto &i) { return i.param == LauncherWindow::StartId ? "Start" : "ComboSong"; });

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

    // Nor once the button has had the focus and lost it again.
    click(LauncherWindow::StartId);
    platform.starts.clear();
    press(LauncherWindow::StartId, VK_TAB);
    press(LauncherWindow::ComboGameId, VK_RETURN);
    EXPECT_TRUE(platform.starts.empty());

    press(LauncherWindow::StartId, VK_SPACE);
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].commandLine, "m1.exe 2 127");
    EXPECT_EQ(platform.starts[0].showState, SW_SHOWNORMAL);
}

enum class FocusRoute { Tab, Click, Reactivation };

struct EnterCase
{
    const char *name;
    FocusRoute route;
};

class EnterOnTheButton : public LauncherWindowTest, public ::testing::WithParamInterface<EnterCase>
{
};

TEST_P(EnterOnTheButton, PressesItHoweverItGotTheFocus)
{
    window.load();
    window.show();
    pump();
    switch (GetParam().route) {
    case FocusRoute::Tab:
        press(LauncherWindow::ComboSongId, VK_TAB);
        break;
    case FocusRoute::Click:
        click(LauncherWindow::StartId);
        platform.starts.clear();
        break;
    case FocusRoute::Reactivation:
        click(LauncherWindow::StartId);
        platform.starts.clear();
        activateAnotherWindowAndBack();
        break;
    }
    ASSERT_EQ(GetFocus(), control(LauncherWindow::StartId));

    // The keys as they come, to the control with the focus.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0xC0000001);
    pump();
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].commandLine, "m1.exe 0 1");
}

INSTANTIATE_TEST_SUITE_P(Window, EnterOnTheButton,
                         ::testing::Values(EnterCase{"AfterTab", FocusRoute::Tab},
                                           EnterCase{"AfterClick", FocusRoute::Click},
                                           EnterCase{"AfterReactivation", FocusRoute::Reactivation}),
                         [](auto &i) { return i.param.name; });

TEST_F(LauncherWindowTest, DoubleClickOnTheButtonPressesItTwice)
{
    window.load();
    window.show();
    pump();
    click(LauncherWindow::StartId);
    click(LauncherWindow::StartId, WM_LBUTTONDBLCLK);

    EXPECT_EQ(platform.starts.size(), 2u);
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

struct OpenListCase
{
    const char *name;
    std::vector<WPARAM> keys;  // after the list is opened; the last one closes it
    std::size_t messages;
    int chosen;
    const wchar_t *firstSong;
};

class OpenGameList : public GameListClicks, public ::testing::WithParamInterface<OpenListCase>
{
};

// While the list is open the arrow keys only move through it; the entry it
// closes on is chosen.
TEST_P(OpenGameList, ChoosesOnlyWhenItClosesOnAnEntry)
{
    const OpenListCase &open = GetParam();
    openGameList();
    for (std::size_t i = 0; i + 1 < open.keys.size(); ++i)
        press(LauncherWindow::ComboGameId, open.keys[i]);
    EXPECT_TRUE(SendMessageW(game(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(platform.messages.empty());

    press(LauncherWindow::ComboGameId, open.keys.back());

    EXPECT_FALSE(SendMessageW(game(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(platform.messages.size(), open.messages);
    EXPECT_EQ(SendMessageW(game(), CB_GETCURSEL, 0, 0), open.chosen);
    EXPECT_EQ(songEntry(0), open.firstSong);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OpenGameList,
    ::testing::Values(
        OpenListCase{"DownReturnChoosesTheMissingGame", {VK_DOWN, VK_RETURN}, 1, 1, L"(1)  Main theme"},
        OpenListCase{"DownDownReturnPassesIt", {VK_DOWN, VK_DOWN, VK_RETURN}, 0, 2, L"(1)  Select A Car"},
        OpenListCase{"DownEscapeKeepsTheEarlierChoice", {VK_DOWN, VK_ESCAPE}, 0, 0, L"(1)  Time Bonus"}),
    [](auto &i) { return i.param.name; });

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

// The manifest as Windows reads it into the program's activation context;
// a manifest that is not well formed gives no context at all.
class ManifestResource : public ::testing::Test
{
protected:
    ManifestResource()
    {
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.lpSource = path;
        request.hModule = GetModuleHandleW(nullptr);
        request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        context = CreateActCtxW(&request);
    }
    ~ManifestResource() override
    {
        if (context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context);
    }

    std::vector<char> query(ULONG infoClass) const
    {
        SIZE_T size = 0;
        QueryActCtxW(0, context, nullptr, infoClass, nullptr, 0, &size);
        std::vector<char> data(size);
        if (!QueryActCtxW(0, context, nullptr, infoClass, data.data(), size, &size))
            data.clear();
        return data;
    }

    wchar_t path[MAX_PATH] = {};
    HANDLE context = INVALID_HANDLE_VALUE;
};

TEST_F(ManifestResource, RunsAsInvokerOnWindows10And11)
{
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();

    const std::vector<char> runLevel = query(RunlevelInformationInActivationContext);
    ASSERT_GE(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    const auto *level = reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION *>(runLevel.data());
    EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level->UiAccess, 0u);

    // Windows 10 and 11, which share one identifier. The layout of the
    // records has grown with Windows versions: it is looked for in the answer.
    const std::vector<char> compatibility = query(CompatibilityInformationInActivationContext);
    ASSERT_GE(compatibility.size(), sizeof(DWORD));
    EXPECT_EQ(reinterpret_cast<const ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION *>(compatibility.data())
                  ->ElementCount,
              1u);
    GUID windows10{};
    IIDFromString(L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", &windows10);
    const auto *bytes = reinterpret_cast<const char *>(&windows10);
    EXPECT_NE(std::search(compatibility.begin(), compatibility.end(), bytes, bytes + sizeof windows10),
              compatibility.end());
}

// The program's own identity comes first in its manifest, where Windows
// takes the name, version and architecture of the program from.
TEST_F(ManifestResource, NamesTheProgramWithTheProjectsVersion)
{
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD program = 1;  // the first assembly of the context is the program's
    SIZE_T size = 0;
    QueryActCtxW(0, context, &program, AssemblyDetailedInformationInActivationContext, nullptr, 0, &size);
    std::vector<char> data(size);
    ASSERT_TRUE(QueryActCtxW(0, context, &program, AssemblyDetailedInformationInActivationContext, data.data(),
                             size, &size))
        << GetLastError();
    const auto *assembly = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION *>(data.data());
    ASSERT_NE(assembly->lpAssemblyEncodedAssemblyIdentity, nullptr);
    const std::wstring identity = assembly->lpAssemblyEncodedAssemblyIdentity;
    EXPECT_TRUE(identity.starts_with(L"io.github.corvalen.Corvalen,")) << fromWide(identity);
    for (const std::wstring attribute : {L"type=\"win32\"", L"version=\"" CORVALEN_PROJECT_VERSION L"\"",
                                         L"processorArchitecture=\"amd64\""})
        EXPECT_NE(identity.find(attribute), std::wstring::npos) << fromWide(identity);
}

struct ManifestSetting
{
    const char *name;
    const wchar_t *space;
    const wchar_t *setting;
    const wchar_t *value;
};

class ManifestSettings : public ManifestResource, public ::testing::WithParamInterface<ManifestSetting>
{
};

TEST_P(ManifestSettings, HoldsTheSetting)
{
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    wchar_t value[128] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, context, GetParam().space, GetParam().setting, value, 128, &written))
        << GetLastError();
    EXPECT_EQ(std::wstring(value), GetParam().value);
}

const wchar_t *const Settings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
const wchar_t *const Settings2019 = L"http://schemas.microsoft.com/SMI/2019/WindowsSettings";

INSTANTIATE_TEST_SUITE_P(
    Manifest, ManifestSettings,
    ::testing::Values(ManifestSetting{"PerMonitorDpiV2", Settings2016, L"dpiAwareness", L"PerMonitorV2"},
                      ManifestSetting{"Utf8CodePage", Settings2019, L"activeCodePage", L"UTF-8"},
                      ManifestSetting{"LongPaths", Settings2016, L"longPathAware", L"true"}),
    [](auto &i) { return i.param.name; });

// The controls the window creates come from the common controls of
// version 6, which draw in the desktop's visual style: their window
// procedure lies in the comctl32.dll of that side-by-side assembly, not in
// user32 or the system folder's comctl32 of version 5.
class CommonControls : public LauncherWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CommonControls, AreVersion6)
{
    HMODULE module = nullptr;
    const auto procedure = GetWindowLongPtrW(control(GetParam()), GWLP_WNDPROC);
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(procedure), &module));
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring lowerCase(path);
    CharLowerBuffW(lowerCase.data(), DWORD(lowerCase.size()));
    // The file's own version numbers are no help: Wine's say 5 for both.
    EXPECT_NE(lowerCase.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << fromWide(path);
    EXPECT_TRUE(lowerCase.ends_with(L"\\comctl32.dll")) << fromWide(path);
}

INSTANTIATE_TEST_SUITE_P(Window, CommonControls,
                         ::testing::Values(LauncherWindow::ComboGameId, LauncherWindow::ComboSongId,
                                           LauncherWindow::StartId),
                         [](auto &i) {
                             return i.param == LauncherWindow::StartId     ? "Start"
                                    : i.param == LauncherWindow::ComboSongId ? "ComboSong"
                                                                              : "ComboGame";
                         });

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
    EXPECT_EQ(value(L"ProductVersion"), L"" CORVALEN_VERSION_TEXT);
}

} // namespace
