#include "platform/win32/EmulatorConsole.h"

#include <gtest/gtest.h>

// The services start the program they run in again, as the keeper of the
// emulator's console: in these tests, this one.
int main(int argc, char **argv)
{
    if (const std::optional<int> status = runConsoleKeeper())
        return *status;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
