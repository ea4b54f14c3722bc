#pragma once

#include "Control.h"

#include <string>
#include <vector>

// A list of text entries with at most one selected; entries keep the order
// in which they were appended, so an entry's position is its index.
class ListControl : public Control
{
public:
    virtual void append(const std::string &text) = 0;
    // Appends the entries in order, as append does one at a time; a toolkit's
    // list can take them all at once, which refills it much faster.
    virtual void appendAll(const std::vector<std::string> &texts)
    {
        for (const std::string &text : texts)
            append(text);
    }
    virtual void clear() = 0;

    // The selected entry's 0-based index, or -1 when none is selected.
    virtual int selectedIndex() const = 0;

    // Selects and shows an entry, then raises the click event at once, before
    // returning, exactly as a user's choice of that entry does.
    void setSelectedIndex(int index)
    {
        select(index);
        raiseClick();
    }

protected:
    // Selects and shows an entry without raising any event.
    virtual void select(int index) = 0;
};
