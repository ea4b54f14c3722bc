// Makes a start marker, as a launch does before it starts a terminal, says
// where, and holds it until it is killed: tests use it for a launcher that
// ends without removing its marker.
#include "platform/qt/launch/StartMarker.h"

#include <cstdio>

#include <unistd.h>

int main()
{
    const StartMarker marker;
    std::printf("%s\n", marker.path().constData());
    std::fflush(stdout);
    ::pause();
}
