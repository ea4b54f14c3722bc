#include "ButtonControl.h"

ButtonControl::ButtonControl(HWND button)
    : m_button(button)
{
}

void ButtonControl::setEnabled(bool enabled)
{
    EnableWindow(m_button, enabled);
}

void ButtonControl::notify(WORD code)
{
    switch (code) {
    case BN_CLICKED:
    // The second click of a quick pair comes as a double click.
    case BN_DOUBLECLICKED:
        raiseClick();
        break;
    // A push button that has the focus is the default one, drawn so, and
    // Enter presses it, however it got the focus. The dialog manager makes
    // it so when Tab brings the focus, but not always after a click or when
    // the window's activation gives the focus back.
    case BN_SETFOCUS:
        SendMessageW(m_button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        break;
    case BN_KILLFOCUS:
        SendMessageW(m_button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        break;
    default:
        break;
    }
}
