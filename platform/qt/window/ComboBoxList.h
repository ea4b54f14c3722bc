#pragma once

#include "platform/ListControl.h"

#include <QComboBox>

// A drop-down list as the launcher's handlers see it. Every choice the user
// makes, by mouse, keyboard or wheel, and also a choice of the entry that is
// already selected, raises exactly one click.
//
// Screen readers read its chosen entry when it gets the focus and whenever
// the choice changes while it has it. Qt reports a closed drop-down list's
// choice only as its name, and with a selection event on an object that
// offers no selection; Orca ignores both and reads a labelled drop-down list
// by its label. So the list presents its chosen entry as the focused entry of
// its pop-up list, the way that list presents it while open.
class ComboBoxList : public QComboBox, public ListControl
{
public:
    explicit ComboBoxList(QWidget *parent = nullptr);

    void append(const std::string &text) override { addItem(QString::fromStdString(text)); }
    void clear() override { QComboBox::clear(); }
    int selectedIndex() const override { return currentIndex(); }
    void setEnabled(bool enabled) override { QComboBox::setEnabled(enabled); }

protected:
    void select(int index) override { setCurrentIndex(index); }
    void focusInEvent(QFocusEvent *event) override;

private:
    // Tells screen readers the chosen entry, while the list has the focus.
    void announceChoice();
};
