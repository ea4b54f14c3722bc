// The bare window the launcher's start-up is held against: a Qt program that
// shows one empty window of the launcher's size and nothing else.
#include "launcher/WindowLayout.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(WindowLayout::toPixels(WindowLayout::ClientWidth, WindowLayout::StandardDpi),
                        WindowLayout::toPixels(WindowLayout::ClientHeight, WindowLayout::StandardDpi));
    window.show();
    return app.exec();
}
