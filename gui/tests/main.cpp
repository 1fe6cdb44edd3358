// Runs the Qt mirror's tests on Qt's offscreen platform (no display needed).
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/qt_mirror.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tv::UseJapaneseFont();
    return RUN_ALL_TESTS();
}
