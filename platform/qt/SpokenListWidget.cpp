#include "SpokenListWidget.h"

#include "platform/qt/CurrentEntryAnnouncement.h"

#include <QTimer>

SpokenListWidget::SpokenListWidget(QWidget *parent)
    : QListWidget(parent)
{
}

void SpokenListWidget::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void SpokenListWidget::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // The widget announces its own focus only after this returns; the entry
    // must follow it, not precede it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            announceCurrentEntry(this, currentRow());
    });
}
