#pragma once

class QAbstractItemView;

// Tells screen readers that an entry of a list is the one to read: the event
// an item view sends itself when its current entry changes under the focus.
void announceCurrentEntry(QAbstractItemView *view, int row);
