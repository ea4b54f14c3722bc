#pragma once

#include "platform/ListControl.h"

#include <QListWidget>

// A plain single-selection list box as the launcher's handlers see it. The
// user's own selections raise nothing: only the program acts on them.
//
// Screen readers read it as one: its current entry when the list gets the
// focus, and each entry the user moves to, but nothing while the focus is
// elsewhere. Qt's list views announce every new current entry as focused,
// focus or not, so refilling this list from another control would move a
// screen reader away from that control.
class ListWidgetList : public QListWidget, public ListControl
{
public:
    explicit ListWidgetList(QWidget *parent = nullptr);

    void append(const std::string &text) override { addItem(QString::fromStdString(text)); }
    void appendAll(const std::vector<std::string> &texts) override;
    void clear() override { QListWidget::clear(); }
    int selectedIndex() const override { return currentRow(); }
    void setEnabled(bool enabled) override { QListWidget::setEnabled(enabled); }

protected:
    // Makes the entry current and selected; a visible list scrolls to it.
    void select(int index) override { setCurrentRow(index); }
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
};
