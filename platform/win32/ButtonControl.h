#pragma once

#include "platform/Control.h"

#include <windows.h>

// A push button (with BS_NOTIFY) as the launcher's handlers see it. Its
// window forwards the button's notifications here; a click, by mouse, or by
// Space or Enter while it has the focus, raises one click.
class ButtonControl : public Control
{
public:
    explicit ButtonControl(HWND button);

    void setEnabled(bool enabled) override;

    // Called by the parent window for each WM_COMMAND notification of the button.
    void notify(WORD code);

private:
    HWND m_button;
};
