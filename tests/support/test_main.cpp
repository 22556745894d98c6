// Test entry: a Qt application object exists for the whole run, as in the
// program, so locale, fonts and (for GUI tests) the offscreen platform work.
#include <gtest/gtest.h>

#if defined(VANTOR_TEST_GUARDED_APP)
// The preview's tests run under the windowed program's own application, so
// that what escapes an event handler meets the same boundary as there.
#include "preview/error_boundary.h"
using TestApplication = TfrxApplication;
#elif defined(VANTOR_TEST_GUI)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
