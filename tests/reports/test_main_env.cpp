// One QApplication for the whole test program, made before the first test
// and kept to the end (windows, fonts, printers and pictures need it).
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
            m_app = new QApplication(m_argc, m_argv);
        }
    }

private:
    int m_argc = 1;
    char m_name[16] = "reports_tests";
    char *m_argv[2] = {m_name, nullptr};
    QApplication *m_app = nullptr;
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
