#pragma once

#include "platform/ListControl.h"

class QListWidget;

// A plain single-selection list box as the launcher's handlers see it. The
// user's own selections raise nothing: only the program acts on them.
class ListWidgetList : public ListControl
{
public:
    explicit ListWidgetList(QListWidget *listWidget);

    void append(const std::string &text) override;
    void appendAll(const std::vector<std::string> &texts) override;
    void clear() override;
    int selectedIndex() const override;
    void setEnabled(bool enabled) override;

protected:
    void select(int index) override;

private:
    QListWidget *m_listWidget;
};
