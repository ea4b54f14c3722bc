#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;

// What the launcher's window shows, built the cheapest way Qt offers and
// without the launcher's logic: the seven controls with the same captions,
// fonts, entries and places, the same title, icon and window kind.
class FloorWindow : public QWidget
{
public:
    explicit FloorWindow(const QStringList &games, const QStringList &songs);

    QListWidget *songList() const { return m_songList; }

private:
    QListWidget *m_songList;
};

// The entries the launcher shows with every archive present: the four games
// and, for each game, its 127 songs.
QStringList floorGames();
QStringList floorSongs(int game);
