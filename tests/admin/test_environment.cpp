// One application object for every window test of this program.
#include "widgets/fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Creates the one QApplication before any test runs and deletes it after all tests, so every
// widget test shares it.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // argc and argv are static because QApplication keeps references to them for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "members_tests";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        Fonts::applyApplicationFont();
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }

private:
    QApplication *app = nullptr;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
