#include "DropDownList.h"

#include "TextConversion.h"

DropDownList::DropDownList(HWND comboBox)
    : m_comboBox(comboBox)
{
}

void DropDownList::append(const std::string &text)
{
    // The list has no CBS_SORT, so CB_ADDSTRING appends at the end.
    const std::wstring entry = toWide(text);
    SendMessageW(m_comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

void DropDownList::clear()
{
    SendMessageW(m_comboBox, CB_RESETCONTENT, 0, 0);
}

int DropDownList::selectedIndex() const
{
    // CB_ERR (-1) when nothing is selected.
    return int(SendMessageW(m_comboBox, CB_GETCURSEL, 0, 0));
}

void DropDownList::setEnabled(bool enabled)
{
    EnableWindow(m_comboBox, enabled);
}

void DropDownList::select(int index)
{
    // Sends no notification: setSelectedIndex raises the click itself.
    SendMessageW(m_comboBox, CB_SETCURSEL, WPARAM(index), 0);
}

void DropDownList::notify(WORD code)
{
    switch (code) {
    case CBN_DROPDOWN:
        m_open = true;
        m_changedWhileOpen = false;
        break;
    case CBN_CLOSEUP:
        m_open = false;
        break;
    case CBN_SELCHANGE:
        if (m_open)
            m_changedWhileOpen = true;
        gatherChoice();
        break;
    case CBN_SELENDOK:
        // Confirming a changed entry was already a choice when it changed.
        if (m_open && !m_changedWhileOpen)
            gatherChoice();
        break;
    default:
        break;
    }
}

void DropDownList::gatherChoice()
{
    if (m_choicePending)
        return;
    m_choicePending = true;
    PostMessageW(GetParent(m_comboBox), ChoiceMessage, 0, reinterpret_cast<LPARAM>(m_comboBox));
}

void DropDownList::deliverChoice()
{
    if (!m_choicePending)
        return;
    m_choicePending = false;
    raiseClick();
}
