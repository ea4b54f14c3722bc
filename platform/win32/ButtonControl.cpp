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
    if (code == BN_CLICKED)
        raiseClick();
}
