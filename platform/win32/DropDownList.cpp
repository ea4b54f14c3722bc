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
    m_chosen = CB_ERR;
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
    m_chosen = index;
}

void DropDownList::notify(WORD code)
{
    switch (code) {
    case CBN_DROPDOWN:
        m_open = true;
        break;
    case CBN_CLOSEUP:
        m_open = false;
        settleLater();
        break;
    case CBN_SELCHANGE:
        // In the open list this only moves the highlight; it may also come
        // just after the list has closed, which the confirmation or the
        // cancellation of the same action settles.
        if (!m_open)
            m_changedClosed = true;
        settleLater();
        break;
    case CBN_SELENDOK:
        m_confirmed = true;
        settleLater();
        break;
    case CBN_SELENDCANCEL:
        m_cancelled = true;
        settleLater();
        break;
    default:
        break;
    }
}

void DropDownList::settleLater()
{
    if (m_settlePending)
        return;
    m_settlePending = true;
    PostMessageW(GetParent(m_comboBox), SettleMessage, 0, reinterpret_cast<LPARAM>(m_comboBox));
}

void DropDownList::settle()
{
    if (!m_settlePending)
        return;
    const bool chose = !m_open && (m_confirmed || (m_changedClosed && !m_cancelled));
    const bool cancelled = m_cancelled && !m_confirmed;
    m_settlePending = m_changedClosed = m_confirmed = m_cancelled = false;
    if (m_open)
        return;
    if (chose) {
        m_chosen = selectedIndex();
        raiseClick();
    } else if (cancelled && selectedIndex() != m_chosen) {
        SendMessageW(m_comboBox, CB_SETCURSEL, WPARAM(m_chosen), 0);
    }
}
