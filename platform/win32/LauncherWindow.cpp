#include "LauncherWindow.h"

#include "launcher/WindowLayout.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/TextConversion.h"

#include <commctrl.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

// Twips become pixels through the DPI of the window's monitor, so the layout
// follows the desktop's scale factor.
using WindowLayout::toPixels;

namespace {

// The window's styles: a tool window with a thin border and a small caption
// with only a close button, which the user cannot resize.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has no taskbar button of its own unless asked for; without
// one, a launcher hidden behind other windows would be hard to find.
constexpr DWORD WindowExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD Label = Child | SS_CENTER | SS_NOPREFIX;

// The window's outer size for a client size: the caption and border are
// drawn at the monitor's DPI too.
SIZE frameSize(int clientWidth, int clientHeight, UINT dpi)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectExForDpi(&frame, WindowStyle, FALSE, WindowExtendedStyle, dpi);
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

UniqueFont makeFont(const WindowLayout::FontSpec &wanted, UINT dpi)
{
    // A negative height asks for the character height, as point sizes mean.
    const int height = -static_cast<int>(std::lround(wanted.pointSize * dpi / 72.0));
    return UniqueFont(CreateFontW(height, 0, 0, 0, wanted.weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                  OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                  scalableFace(wanted.family).c_str()));
}

// The lists use the system's message font, the one the user's settings
// give dialogs, at the window's DPI.
UniqueFont makeListFont(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    return UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
}

// The program's icon at the size Windows draws this kind of icon (SM_CXICON
// or SM_CXSMICON) at that DPI, from the picture drawn for that size.
UniqueIcon loadIcon(int sizeMetric, UINT dpi)
{
    const int size = GetSystemMetricsForDpi(sizeMetric, dpi);
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CORVALEN_ICON), IMAGE_ICON, size, size, 0)));
}

struct DialogControl
{
    const wchar_t *windowClass;
    const char *caption;
    DWORD style;
    DWORD extendedStyle;
    int id;
};

// The window as a dialog template: its frame, then the controls in the order
// the window shows them, from top to bottom. That order is the tab order,
// which skips the labels; and screen readers name a list, which has no text
// of its own, after the label just before it. The template gives no
// positions or font: the window places each control from its twips and sets
// its font, at the DPI of its monitor.
std::vector<WORD> dialogTemplate()
{
    const DialogControl controls[] = {
        {L"STATIC", WindowLayout::Label1Caption, Label, 0, LauncherWindow::Label1Id},
        {L"COMBOBOX", "", Child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, LauncherWindow::ComboGameId},
        {L"STATIC", WindowLayout::Label3Caption, Label, 0, LauncherWindow::Label3Id},
        {L"LISTBOX", "", Child | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
         LauncherWindow::ComboSongId},
        {L"STATIC", WindowLayout::Label2Caption, Label, 0, LauncherWindow::Label2Id},
        {L"BUTTON", WindowLayout::StartCaption, Child | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0,
         LauncherWindow::StartId},
        {L"STATIC", WindowLayout::Label4Caption, Label, 0, LauncherWindow::Label4Id},
    };
    std::vector<WORD> words;
    const auto append = [&words](const void *data, std::size_t size) {
        words.resize(words.size() + size / sizeof(WORD));
        std::memcpy(words.data() + words.size() - size / sizeof(WORD), data, size);
    };
    const auto appendText = [&words](const std::wstring &text) {
        words.insert(words.end(), text.begin(), text.end());
        words.push_back(0);
    };

    const DLGTEMPLATE dialog{WindowStyle, WindowExtendedStyle, WORD(std::size(controls)), 0, 0, 0, 0};
    append(&dialog, sizeof dialog);
    // No menu, the dialog manager's own window class.
    words.insert(words.end(), {0, 0});
    appendText(toWide(WindowLayout::Caption));
    for (const DialogControl &control : controls) {
        // Each control's entry starts on a DWORD.
        if (words.size() % 2)
            words.push_back(0);
        const DLGITEMTEMPLATE item{control.style, control.extendedStyle, 0, 0, 0, 0, WORD(control.id)};
        append(&item, sizeof item);
        appendText(control.windowClass);
        appendText(toWide(control.caption));
        // No creation data.
        words.push_back(0);
    }
    return words;
}

// Windows 10 lays a dialog out again by itself when its DPI changes; this
// window does that from its twips. Wine has no such function, nor has
// MinGW-w64's import library: it is looked up.
void disableDialogDpiScaling(HWND window)
{
    using SetBehaviorFunction = BOOL(WINAPI *)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    const FARPROC function = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior");
    if (function)
        reinterpret_cast<SetBehaviorFunction>(reinterpret_cast<void (*)()>(function))(window, DDC_DISABLE_ALL,
                                                                                       DDC_DISABLE_ALL);
}

} // namespace

LauncherWindow::LauncherWindow(PlatformServices &platform)
    : m_window(createDialog())
    , m_comboGameList(GetDlgItem(m_window, ComboGameId))
    , m_comboSongList(GetDlgItem(m_window, ComboSongId))
    , m_startControl(GetDlgItem(m_window, StartId))
    , m_form(m_comboGameList, m_comboSongList, m_startControl, platform)
{
}

LauncherWindow::~LauncherWindow()
{
    if (IsWindow(m_window))
        DestroyWindow(m_window);
}

HWND LauncherWindow::createDialog()
{
    // The controls' classes from the common controls, version 6 where the
    // program's manifest asks for it: drawn in the desktop's visual style.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    const std::vector<WORD> words = dialogTemplate();
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE *>(words.data()),
                                      nullptr, &LauncherWindow::dialogProcedure, reinterpret_cast<LPARAM>(this));
}

void LauncherWindow::applyDpi(HWND window, UINT dpi)
{
    // The window and its controls draw with the previous fonts and icons
    // until they have the new ones; these go at the end.
    const UniqueFont previousFonts[] = {std::exchange(m_listFont, makeListFont(dpi)),
                                        std::exchange(m_buttonFont, makeFont(WindowLayout::ButtonFont, dpi)),
                                        std::exchange(m_labelFont, makeFont(WindowLayout::LabelFont, dpi))};
    const UniqueIcon previousIcons[] = {std::exchange(m_bigIcon, loadIcon(SM_CXICON, dpi)),
                                        std::exchange(m_smallIcon, loadIcon(SM_CXSMICON, dpi))};
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));

    const auto place = [window, pixelsPerInch = int(dpi)](int id, const WindowLayout::TwipsRect &rect, HFONT font,
                                                          int openRows = 0) {
        const HWND control = GetDlgItem(window, id);
        // The font first: a drop-down list sizes its closed box to it.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        SetWindowPos(control, nullptr, toPixels(rect.left, pixelsPerInch), toPixels(rect.top, pixelsPerInch),
                     toPixels(rect.width, pixelsPerInch), toPixels(rect.height, pixelsPerInch) * (1 + openRows),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(ComboSongId, WindowLayout::ComboSong, m_listFont.get());
    place(StartId, WindowLayout::Start, m_buttonFont.get());
    // A drop-down list's height includes its open list: room for the four
    // games and more.
    place(ComboGameId, WindowLayout::ComboGame, m_listFont.get(), 6);
    place(Label4Id, WindowLayout::Label4, m_labelFont.get());
    place(Label3Id, WindowLayout::Label3, m_labelFont.get());
    place(Label2Id, WindowLayout::Label2, m_labelFont.get());
    place(Label1Id, WindowLayout::Label1, m_labelFont.get());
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

INT_PTR CALLBACK LauncherWindow::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window learns its owner with WM_INITDIALOG, before any message
    // that the launcher handles can arrive.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto *self = reinterpret_cast<LauncherWindow *>(GetWindowLongPtrW(window, DWLP_USER));
    return self && self->handleMessage(window, message, wParam, lParam);
}

bool LauncherWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        disableDialogDpiScaling(window);
        const UINT dpi = GetDpiForWindow(window);
        applyDpi(window, dpi);
        // Centred in the work area of its monitor.
        const SIZE size = frameSize(toPixels(WindowLayout::ClientWidth, int(dpi)),
                                    toPixels(WindowLayout::ClientHeight, int(dpi)), dpi);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT &area = monitor.rcWork;
        SetWindowPos(window, nullptr, area.left + (area.right - area.left - size.cx) / 2,
                     area.top + (area.bottom - area.top - size.cy) / 2, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // The focus comes with the activation, when the window is shown.
        return false;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == ComboGameId)
            m_comboGameList.notify(HIWORD(wParam));
        else if (LOWORD(wParam) == StartId)
            m_startControl.notify(HIWORD(wParam));
        return true;
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI, or the scale has changed: the
        // window is laid out again and takes the place Windows suggests.
        applyDpi(window, HIWORD(wParam));
        const RECT &suggested = *reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    case DropDownList::SettleMessage:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(window, ComboGameId))
            m_comboGameList.settle();
        return true;
    case WM_CLOSE:
        // Closing the window ends the launcher.
        DestroyWindow(window);
        PostQuitMessage(0);
        return true;
    default:
        return false;
    }
}
