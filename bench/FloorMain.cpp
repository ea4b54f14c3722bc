// The floor the launcher's start-up is held against: its window as it shows
// with every file present, without any of its logic.
#include "FloorWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FloorWindow window(floorGames(), floorSongs(0));
    window.show();
    return app.exec();
}
