#pragma once

#include "platform/ListControl.h"

class QComboBox;

// A drop-down list as the launcher's handlers see it. Every choice the user
// makes, by mouse, keyboard or wheel, and also a choice of the entry that is
// already selected, raises exactly one click.
class ComboBoxList : public ListControl
{
public:
    explicit ComboBoxList(QComboBox *comboBox);

    void append(const std::string &text) override;
    void clear() override;
    int selectedIndex() const override;
    void setEnabled(bool enabled) override;

protected:
    void select(int index) override;

private:
    QComboBox *m_comboBox;
};
