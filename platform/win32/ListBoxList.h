#pragma once

#include "platform/ListControl.h"

#include <windows.h>

// A plain single-selection LISTBOX as the launcher's handlers see it. The
// user's own selections raise nothing: only the program acts on them.
class ListBoxList : public ListControl
{
public:
    explicit ListBoxList(HWND listBox);

    void append(const std::string &text) override;
    void appendAll(const std::vector<std::string> &texts) override;
    void clear() override;
    int selectedIndex() const override;
    void setEnabled(bool enabled) override;

protected:
    void select(int index) override;

private:
    HWND m_listBox;
};
