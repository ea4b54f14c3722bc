#include "LauncherWindow.h"

#include "launcher/WindowLayout.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/TextConversion.h"

#include <cmath>

namespace {

const wchar_t *const WindowClassName = L"CorvalenLauncherWindow";

// The lists use the system's font for dialogs.
HFONT listFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Twips become pixels through the screen's logical DPI, so the layout
// follows the desktop's scale factor.
int toPixels(int twips, int logicalDpi)
{
    return static_cast<int>(std::lround(double(twips) * logicalDpi / WindowLayout::TwipsPerInch));
}

HFONT makeFont(const WindowLayout::FontSpec &wanted, int logicalDpiY)
{
    // A negative height asks for the character height, as point sizes mean.
    const int height = -static_cast<int>(std::lround(wanted.pointSize * logicalDpiY / 72.0));
    return CreateFontW(height, 0, 0, 0, wanted.weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, toWide(wanted.family).c_str());
}

// The window's styles: a tool window with a thin border and a small caption
// with only a close button, which the user cannot resize.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has no taskbar button of its own unless asked for; without
// one, a launcher hidden behind other windows would be hard to find.
constexpr DWORD WindowExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

int logicalDpi(int index)
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi;
}

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD Label = Child | SS_CENTER | SS_NOPREFIX;

} // namespace

LauncherWindow::LauncherWindow(PlatformServices &platform)
    : m_dpiX(logicalDpi(LOGPIXELSX))
    , m_dpiY(logicalDpi(LOGPIXELSY))
    , m_buttonFont(makeFont(WindowLayout::ButtonFont, m_dpiY))
    , m_labelFont(makeFont(WindowLayout::LabelFont, m_dpiY))
    , m_window(createWindow())
    , m_comboSong(createControl(L"LISTBOX", "", Child | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                                WS_EX_CLIENTEDGE, ComboSongId, WindowLayout::ComboSong, listFont()))
    , m_start(createControl(L"BUTTON", WindowLayout::StartCaption, Child | WS_TABSTOP | BS_PUSHBUTTON, 0, StartId,
                            WindowLayout::Start, m_buttonFont))
    // A drop-down list's height includes its open list: room for the four
    // games and more.
    , m_comboGame(createControl(L"COMBOBOX", "", Child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                                ComboGameId, WindowLayout::ComboGame, listFont(),
                                toPixels(WindowLayout::ComboGame.height, m_dpiY) * 6))
    , m_label4(createControl(L"STATIC", WindowLayout::Label4Caption, Label, 0, Label4Id, WindowLayout::Label4,
                             m_labelFont))
    , m_label3(createControl(L"STATIC", WindowLayout::Label3Caption, Label, 0, Label3Id, WindowLayout::Label3,
                             m_labelFont))
    , m_label2(createControl(L"STATIC", WindowLayout::Label2Caption, Label, 0, Label2Id, WindowLayout::Label2,
                             m_labelFont))
    , m_label1(createControl(L"STATIC", WindowLayout::Label1Caption, Label, 0, Label1Id, WindowLayout::Label1,
                             m_labelFont))
    , m_comboGameList(m_comboGame)
    , m_comboSongList(m_comboSong)
    , m_startControl(m_start)
    , m_form(m_comboGameList, m_comboSongList, m_startControl, platform)
{
    // Tab order follows the order of the child windows: the game list goes
    // first, ahead of the song list and the button created before it.
    SetWindowPos(m_comboGame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LauncherWindow::~LauncherWindow()
{
    if (IsWindow(m_window))
        DestroyWindow(m_window);
    DeleteObject(m_buttonFont);
    DeleteObject(m_labelFont);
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
    // The icon resource, where the program has one.
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(CORVALEN_ICON), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(CORVALEN_ICON), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&windowClass);
}

HWND LauncherWindow::createWindow()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerWindowClass(instance);

    RECT frame{0, 0, toPixels(WindowLayout::ClientWidth, m_dpiX), toPixels(WindowLayout::ClientHeight, m_dpiY)};
    AdjustWindowRectEx(&frame, WindowStyle, FALSE, WindowExtendedStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int left = workArea.left + (workArea.right - workArea.left - width) / 2;
    const int top = workArea.top + (workArea.bottom - workArea.top - height) / 2;

    return CreateWindowExW(WindowExtendedStyle, WindowClassName, toWide(WindowLayout::Caption).c_str(), WindowStyle,
                           left, top, width, height, nullptr, nullptr, instance, this);
}

HWND LauncherWindow::createControl(const wchar_t *windowClass, const char *caption, DWORD style,
                                   DWORD extendedStyle, int id, const WindowLayout::TwipsRect &rect, HFONT font,
                                   int extraHeight)
{
    const HWND control = CreateWindowExW(
        extendedStyle, windowClass, toWide(caption).c_str(), style, toPixels(rect.left, m_dpiX),
        toPixels(rect.top, m_dpiY), toPixels(rect.width, m_dpiX), toPixels(rect.height, m_dpiY) + extraHeight,
        m_window, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void LauncherWindow::load()
{
    m_form.Form_Load();
}

void LauncherWindow::show()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
    SetFocus(m_comboGame);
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
    case DropDownList::ChoiceMessage:
        if (reinterpret_cast<HWND>(lParam) == m_comboGame)
            m_comboGameList.deliverChoice();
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
