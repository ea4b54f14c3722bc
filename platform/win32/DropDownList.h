#pragma once

#include "platform/ListControl.h"

#include <windows.h>

// A drop-down list (COMBOBOX with CBS_DROPDOWNLIST) as the launcher's
// handlers see it. Every choice the user makes, by mouse, keyboard or wheel,
// and also a choice of the entry that is already selected, raises exactly
// one click.
//
// One user action can bring several notifications, in an order that differs
// between Windows versions: a click on an entry of the open list sends
// CBN_SELENDOK, and CBN_SELCHANGE as well when the entry differs. They are
// gathered into one choice, delivered through a message posted to the parent
// window, which hands it back to deliverChoice() once the control has done
// its own work.
class DropDownList : public ListControl
{
public:
    // The message the parent window receives, with the control as lParam.
    static constexpr UINT ChoiceMessage = WM_APP + 1;

    explicit DropDownList(HWND comboBox);

    void append(const std::string &text) override;
    void clear() override;
    int selectedIndex() const override;
    void setEnabled(bool enabled) override;

    // Called by the parent window for each WM_COMMAND notification of the list.
    void notify(WORD code);
    // Called by the parent window for ChoiceMessage.
    void deliverChoice();

protected:
    void select(int index) override;

private:
    void gatherChoice();

    HWND m_comboBox;
    bool m_choicePending = false;
    // While the list is open: whether the selection has changed since it
    // opened. A confirmation without a change is a choice of the same entry.
    bool m_open = false;
    bool m_changedWhileOpen = false;
};
