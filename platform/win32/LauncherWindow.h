#pragma once

#include "launcher/Form1.h"
#include "launcher/WindowLayout.h"
#include "platform/win32/ButtonControl.h"
#include "platform/win32/DropDownList.h"
#include "platform/win32/ListBoxList.h"
#include "platform/win32/UniqueHandle.h"

#include <windows.h>

class PlatformServices;

// The launcher's only window: a modeless dialog in a fixed-size tool window
// with the game list, the song list, the launch button and four instruction
// labels, whose notifications run the handlers of the Form1 it owns. It is
// created hidden, laid out at the DPI of its monitor, and again whenever that
// changes.
class LauncherWindow
{
public:
    // Control identifiers. They stay clear of IDOK and IDCANCEL, which the
    // dialog manager sends for Enter and Escape: neither presses a button
    // here.
    enum ControlId : int {
        ComboSongId = 101,
        StartId,
        ComboGameId,
        Label4Id,
        Label3Id,
        Label2Id,
        Label1Id,
    };

    explicit LauncherWindow(PlatformServices &platform);
    ~LauncherWindow();

    LauncherWindow(const LauncherWindow &) = delete;
    LauncherWindow &operator=(const LauncherWindow &) = delete;

    // Runs the start-up handler; call it once, before the window is shown.
    void load();
    // Shows the window, activated, with the focus in the game list. Each
    // time the window is activated again, the dialog manager gives the focus
    // back to the control that last had it.
    void show();
    // Handles messages until the window is closed, with the dialog keys
    // (Tab, arrows, Space) working between the controls.
    int run();

    HWND handle() const { return m_window; }
    // Handles one message the way run() does; returns false for WM_QUIT.
    bool dispatch(MSG &message);

private:
    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND createDialog();
    // Makes the fonts and icons and places the controls for this many dots
    // per inch.
    void applyDpi(HWND window, UINT dpi);

    // Before the window, so that they outlive it and its controls.
    UniqueFont m_listFont;
    UniqueFont m_buttonFont;
    UniqueFont m_labelFont;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;

    // Members from here on are created in this order, each from the ones
    // before it.
    HWND m_window;
    DropDownList m_comboGameList;
    ListBoxList m_comboSongList;
    ButtonControl m_startControl;
    Form1 m_form;
};
