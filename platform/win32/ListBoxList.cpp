#include "ListBoxList.h"

#include "TextConversion.h"

ListBoxList::ListBoxList(HWND listBox)
    : m_listBox(listBox)
{
}

void ListBoxList::append(const std::string &text)
{
    // The list box has no LBS_SORT, so LB_ADDSTRING appends at the end.
    const std::wstring entry = toWide(text);
    SendMessageW(m_listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

void ListBoxList::appendAll(const std::vector<std::string> &texts)
{
    // A visible list box redraws itself and its scroll bar after every
    // entry; the whole batch is drawn once instead.
    SendMessageW(m_listBox, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_listBox, LB_INITSTORAGE, WPARAM(texts.size()), 0);
    for (const std::string &text : texts)
        append(text);
    SendMessageW(m_listBox, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(m_listBox, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void ListBoxList::clear()
{
    SendMessageW(m_listBox, LB_RESETCONTENT, 0, 0);
}

int ListBoxList::selectedIndex() const
{
    // LB_ERR (-1) when nothing is selected.
    return int(SendMessageW(m_listBox, LB_GETCURSEL, 0, 0));
}

void ListBoxList::setEnabled(bool enabled)
{
    EnableWindow(m_listBox, enabled);
}

void ListBoxList::select(int index)
{
    // Selects the entry and scrolls it into view; sends no notification.
    SendMessageW(m_listBox, LB_SETCURSEL, WPARAM(index), 0);
}
