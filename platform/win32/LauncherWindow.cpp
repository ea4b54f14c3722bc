#include "LauncherWindow.h"

#include "launcher/WindowLayout.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/TextConversion.h"

#include <commctrl.h>

#include <cmath>

namespace {

const wchar_t *const WindowClassName = L"CorvalenLauncherWindow";

// The window's styles: a tool window with a thin border and a small caption
// with only a close button, which the user cannot resize.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has no taskbar button of its own unless asked for; without
// one, a launcher hidden behind other windows would be hard to find.
constexpr DWORD WindowExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD Label = Child | SS_CENTER | SS_NOPREFIX;

// Twips become pixels through the DPI of the window's monitor, so the layout
// follows the desktop's scale factor.
int toPixels(int twips, UINT dpi)
{
    return static_cast<int>(std::lround(double(twips) * dpi / WindowLayout::TwipsPerInch));
}

// The DPI of the whole desktop, at which the system's own fonts are made.
int systemDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// A function that user32 has from Windows 10 on, or null before.
template <typename Function>
Function user32Function(const char *name)
{
    const FARPROC function = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

// Before Windows 10 every monitor has the desktop's DPI.
UINT windowDpi(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI *)(HWND);
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    return getDpiForWindow ? getDpiForWindow(window) : UINT(systemDpi());
}

// The window's outer size for a client size: the caption and border are
// drawn at the monitor's DPI too.
SIZE frameSize(int clientWidth, int clientHeight, UINT dpi)
{
    using AdjustForDpiFunction = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = user32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, clientWidth, clientHeight};
    if (adjustForDpi)
        adjustForDpi(&frame, WindowStyle, FALSE, WindowExtendedStyle, dpi);
    else
        AdjustWindowRectEx(&frame, WindowStyle, FALSE, WindowExtendedStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// "MS Sans Serif" is a bitmap font, drawn at a few fixed sizes only: at
// 144 DPI the button's text would get 16 pixels where it asks for 27, and
// pixel-doubled letters at 192. Its TrueType design has the same metrics
// and scales, under the name Windows has given it since Windows 2000.
std::wstring scalableFace(const char *family)
{
    const std::wstring face = toWide(family);
    return face == L"MS Sans Serif" ? L"Microsoft Sans Serif" : face;
}

HFONT makeFont(const WindowLayout::FontSpec &wanted, UINT dpi)
{
    // A negative height asks for the character height, as point sizes mean.
    const int height = -static_cast<int>(std::lround(wanted.pointSize * dpi / 72.0));
    return CreateFontW(height, 0, 0, 0, wanted.weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       scalableFace(wanted.family).c_str());
}

// The lists use the system's message font, the one the user's settings
// give dialogs, at the window's DPI.
HFONT makeListFont(UINT dpi)
{
    using ParametersForDpiFunction = BOOL(WINAPI *)(UINT, UINT, void *, UINT, UINT);
    static const auto parametersForDpi = user32Function<ParametersForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (parametersForDpi) {
        parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    } else {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, int(dpi), systemDpi());
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The program's icon at the size Windows draws this kind of icon (SM_CXICON
// or SM_CXSMICON) at that DPI, from the picture drawn for that size.
HICON loadIcon(int sizeMetric, UINT dpi)
{
    using MetricsForDpiFunction = int(WINAPI *)(int, UINT);
    static const auto metricsForDpi = user32Function<MetricsForDpiFunction>("GetSystemMetricsForDpi");
    const int size = metricsForDpi ? metricsForDpi(sizeMetric, dpi)
                                   : MulDiv(GetSystemMetrics(sizeMetric), int(dpi), systemDpi());
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CORVALEN_ICON), IMAGE_ICON, size, size, 0));
}

} // namespace

LauncherWindow::LauncherWindow(PlatformServices &platform)
    : m_window(createWindow())
    , m_comboSong(createControl(L"LISTBOX", "", Child | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                                WS_EX_CLIENTEDGE, ComboSongId))
    , m_start(createControl(L"BUTTON", WindowLayout::StartCaption, Child | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY,
                            0, StartId))
    , m_comboGame(createControl(L"COMBOBOX", "", Child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                                ComboGameId))
    , m_label4(createControl(L"STATIC", WindowLayout::Label4Caption, Label, 0, Label4Id))
    , m_label3(createControl(L"STATIC", WindowLayout::Label3Caption, Label, 0, Label3Id))
    , m_label2(createControl(L"STATIC", WindowLayout::Label2Caption, Label, 0, Label2Id))
    , m_label1(createControl(L"STATIC", WindowLayout::Label1Caption, Label, 0, Label1Id))
    , m_comboGameList(m_comboGame)
    , m_comboSongList(m_comboSong)
    , m_startControl(m_start)
    , m_form(m_comboGameList, m_comboSongList, m_startControl, platform)
{
    // The child windows follow one another as the window shows them, from
    // top to bottom. Screen readers name a list, which has no text of its
    // own, after the label just before it; and the tab order, which skips
    // the labels, is the game list, the song list and the button.
    HWND previous = HWND_TOP;
    for (const HWND child : {m_label1, m_comboGame, m_label3, m_comboSong, m_label2, m_start, m_label4}) {
        SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = child;
    }

    applyDpi(windowDpi(m_window));
    // Centred in the work area of its monitor.
    const SIZE size = frameSize(toPixels(WindowLayout::ClientWidth, m_dpi),
                                toPixels(WindowLayout::ClientHeight, m_dpi), m_dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT &area = monitor.rcWork;
    SetWindowPos(m_window, nullptr, area.left + (area.right - area.left - size.cx) / 2,
                 area.top + (area.bottom - area.top - size.cy) / 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

LauncherWindow::~LauncherWindow()
{
    if (IsWindow(m_window))
        DestroyWindow(m_window);
    DeleteObject(m_listFont);
    DeleteObject(m_buttonFont);
    DeleteObject(m_labelFont);
    DestroyIcon(m_bigIcon);
    DestroyIcon(m_smallIcon);
}

void LauncherWindow::registerWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, WindowClassName, &windowClass))
        return;
    windowClass.lpfnWndProc = &LauncherWindow::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = WindowClassName;
    RegisterClassExW(&windowClass);

    // The controls' classes from the common controls, version 6 where the
    // program's manifest asks for it: drawn in the desktop's visual style.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

HWND LauncherWindow::createWindow()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerWindowClass(instance);
    // Sized and placed once its DPI is known, which depends on the monitor.
    return CreateWindowExW(WindowExtendedStyle, WindowClassName, toWide(WindowLayout::Caption).c_str(), WindowStyle,
                           0, 0, 0, 0, nullptr, nullptr, instance, this);
}

HWND LauncherWindow::createControl(const wchar_t *windowClass, const char *caption, DWORD style,
                                   DWORD extendedStyle, int id)
{
    return CreateWindowExW(extendedStyle, windowClass, toWide(caption).c_str(), style, 0, 0, 0, 0, m_window,
                           reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

void LauncherWindow::applyDpi(UINT dpi)
{
    const HFONT previousFonts[] = {m_listFont, m_buttonFont, m_labelFont};
    const HICON previousIcons[] = {m_bigIcon, m_smallIcon};
    m_dpi = dpi;
    m_listFont = makeListFont(dpi);
    m_buttonFont = makeFont(WindowLayout::ButtonFont, dpi);
    m_labelFont = makeFont(WindowLayout::LabelFont, dpi);
    m_bigIcon = loadIcon(SM_CXICON, dpi);
    m_smallIcon = loadIcon(SM_CXSMICON, dpi);
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));

    place(m_comboSong, WindowLayout::ComboSong, m_listFont);
    place(m_start, WindowLayout::Start, m_buttonFont);
    // A drop-down list's height includes its open list: room for the four
    // games and more.
    place(m_comboGame, WindowLayout::ComboGame, m_listFont, 6);
    place(m_label4, WindowLayout::Label4, m_labelFont);
    place(m_label3, WindowLayout::Label3, m_labelFont);
    place(m_label2, WindowLayout::Label2, m_labelFont);
    place(m_label1, WindowLayout::Label1, m_labelFont);

    for (const HFONT font : previousFonts)
        if (font)
            DeleteObject(font);
    for (const HICON icon : previousIcons)
        if (icon)
            DestroyIcon(icon);
}

void LauncherWindow::place(HWND control, const WindowLayout::TwipsRect &rect, HFONT font, int openRows)
{
    // The font first: a drop-down list sizes its closed box to it.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowPos(control, nullptr, toPixels(rect.left, m_dpi), toPixels(rect.top, m_dpi),
                 toPixels(rect.width, m_dpi), toPixels(rect.height, m_dpi) * (1 + openRows),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void LauncherWindow::restoreFocus()
{
    // The first time, or when that control has been disabled since: the
    // first control in the tab order.
    if (!m_focus || !IsWindowEnabled(m_focus))
        m_focus = GetNextDlgTabItem(m_window, nullptr, FALSE);
    SetFocus(m_focus);
}

void LauncherWindow::load()
{
    m_form.Form_Load();
}

void LauncherWindow::show()
{
    // The activation gives the focus to the game list, the first control in
    // the tab order.
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
}

bool LauncherWindow::dispatch(MSG &message)
{
    if (message.message == WM_QUIT)
        return false;
    if (!IsDialogMessageW(m_window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

int LauncherWindow::run()
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
    return int(message.wParam);
}

LRESULT CALLBACK LauncherWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window learns its owner from the creation parameters before any
    // message that the launcher handles can arrive.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto *self = reinterpret_cast<LauncherWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(window, message, wParam, lParam);
}

LRESULT LauncherWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ComboGameId:
            m_comboGameList.notify(HIWORD(wParam));
            return 0;
        case StartId:
            m_startControl.notify(HIWORD(wParam));
            return 0;
        default:
            return 0;
        }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(window, focus))
                m_focus = focus;
        }
        // On activation this gives the focus to the window itself, which
        // passes it on (WM_SETFOCUS).
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        restoreFocus();
        return 0;
    case DM_GETDEFID:
        // The dialog keys ask which button Enter presses: "Launch M1" while
        // it has the focus, none from a list.
        return GetFocus() == m_start ? MAKELRESULT(StartId, DC_HASDEFID) : 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI, or the scale has changed: the
        // window is laid out again and takes the place Windows suggests.
        applyDpi(HIWORD(wParam));
        const RECT &suggested = *reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case DropDownList::SettleMessage:
        if (reinterpret_cast<HWND>(lParam) == m_comboGame)
            m_comboGameList.settle();
        return 0;
    case WM_CLOSE:
        // Closing the window ends the launcher.
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
