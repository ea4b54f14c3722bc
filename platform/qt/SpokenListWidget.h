#pragma once

#include <QListWidget>

// A list box that screen readers read as one: its current entry when the list
// gets the focus, and each entry the user moves to, but nothing while the
// focus is elsewhere.
//
// Qt's list views announce every new current entry as focused, focus or not,
// so refilling this list from another control would move a screen reader
// away from that control.
class SpokenListWidget : public QListWidget
{
public:
    explicit SpokenListWidget(QWidget *parent = nullptr);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
};
