#pragma once

#include <QString>
#include <functional>
#include <memory>

class TDM1;
class TFmain1;

// Brings the program from launch to a working main window: the splash
// picture, the database through the data module, the main window with its
// navigation chart, then the login.
class Startup
{
public:
    enum class Result {
        Running,        // logged in; the main window is shown
        DatabaseFailed, // the database could not be opened: the program ends
        LoginCancelled, // the operator cancelled the login: the program ends
    };

    // `folder` holds the program's files; the executable's folder by default.
    explicit Startup(const QString &folder = {});
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // How the splash picture is kept up: by default the thread waits the
    // given milliseconds while the splash paints.
    void setWait(std::function<void(int ms)> wait) { m_wait = std::move(wait); }

    Result run();

    // The file name of the database in the program's folder.
    static QString databaseFileName();
    // "数据库文件丢失，软件无法运行，请重新复制本软件！"
    static QString databaseMissingText();

    TDM1 *dataModule() const { return m_dm.get(); }
    TFmain1 *mainWindow() const { return m_main.get(); }

private:
    QString m_folder;
    std::function<void(int)> m_wait;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<TFmain1> m_main;
};

// Loads the program's pictures; call once before the first window.
void initResources();
