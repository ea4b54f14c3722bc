#include "SpokenComboBox.h"

#include "platform/qt/CurrentEntryAnnouncement.h"

#include <QAbstractItemView>
#include <QTimer>

SpokenComboBox::SpokenComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (hasFocus())
            announceChoice();
    });
}

void SpokenComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // The widget announces its own focus only after this returns; the choice
    // must follow it, not precede it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            announceChoice();
    });
}

void SpokenComboBox::announceChoice()
{
    announceCurrentEntry(view(), currentIndex());
}
