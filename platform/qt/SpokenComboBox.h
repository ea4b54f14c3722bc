#pragma once

#include <QComboBox>

// A drop-down list whose chosen entry screen readers read out: when the list
// gets the focus, and whenever the choice changes while it has it.
//
// Qt reports a closed drop-down list's choice only as its name, and with a
// selection event on an object that offers no selection; Orca ignores both
// and reads a labelled drop-down list by its label. So the list presents its
// chosen entry as the focused entry of its pop-up list, the way that list
// presents it while open.
class SpokenComboBox : public QComboBox
{
public:
    explicit SpokenComboBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void announceChoice();
};
