#pragma once

#include "platform/ListControl.h"

#include <windows.h>

// A drop-down list (COMBOBOX with CBS_DROPDOWNLIST) as the launcher's
// handlers see it. With the list closed, each choice by keyboard or wheel
// raises one click at once. While the list is open, the arrow keys only
// move through its entries: the choice is made when it closes on an entry,
// by Enter or a click, and raises one click, also for the entry that was
// already chosen. Closing it otherwise (Escape, a click elsewhere) keeps the
// earlier choice.
//
// One user action brings several notifications, in an order that differs
// between Windows versions (CBN_SELCHANGE may come before or after
// CBN_CLOSEUP). They are gathered, and the outcome is settled through a
// message posted to the parent window, which hands it back to settle() once
// the control has done its own work.
class DropDownList : public ListControl
{
public:
    // The message the parent window receives, with the control as lParam.
    static constexpr UINT SettleMessage = WM_APP + 1;

    explicit DropDownList(HWND comboBox);

    void append(const std::string &text) override;
    void clear() override;
    int selectedIndex() const override;
    void setEnabled(bool enabled) override;

    // Called by the parent window for each WM_COMMAND notification of the list.
    void notify(WORD code);
    // Called by the parent window for SettleMessage.
    void settle();

protected:
    void select(int index) override;

private:
    void settleLater();

    HWND m_comboBox;
    // The entry of the last choice, which closing the list without one keeps.
    int m_chosen = CB_ERR;
    bool m_open = false;
    // What the notifications since the last settling say.
    bool m_settlePending = false;
    bool m_changedClosed = false;
    bool m_confirmed = false;
    bool m_cancelled = false;
};
