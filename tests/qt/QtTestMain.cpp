#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    // Real widgets without a display, unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run this program rather than fork a process that has
    // Qt's threads in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
