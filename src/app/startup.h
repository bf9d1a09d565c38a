#pragma once

#include <QString>
#include <functional>
#include <memory>

class ChangeWatch;
class FileCheck;
class TDM1;
class TFmain1;
namespace Tills {
class Presence;
}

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

    // `folder` holds the shop's files; the shop's folder (core/shopfolder.h) by
    // default.
    explicit Startup(const QString &folder = {});
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // How the splash picture is kept up: by default the thread waits the
    // given milliseconds while the splash paints.
    void setWait(std::function<void(int ms)> wait) { m_wait = std::move(wait); }

    // What the run log found at launch: a previous run that ended
    // abnormally is reported at the start of run().
    void setLastRun(bool abnormal, const QString &logPath)
    {
        m_lastRunAbnormal = abnormal;
        m_logPath = logPath;
    }
    // "上次运行没有正常结束…" with the log's path.
    static QString lastRunAbnormalText(const QString &logPath);

    Result run();

    // Where this computer's data lives: a server address ("postgresql://…")
    // given at start; by default the file in the program's folder.
    void setDatabaseSource(const QString &source) { m_source = source; }
    QString databaseSource() const;

    // The file name of the database in the program's folder.
    static QString databaseFileName();
    // "数据库文件丢失，软件无法运行，请重新复制本软件！": for a file that is
    // not there only (copying the program again over an existing file would
    // overwrite the shop's data).
    static QString databaseMissingText();
    // A file that cannot be written.
    static QString databaseReadOnlyText();
    // A file that is damaged or under another key; `detail` is the engine's
    // word. It ends in the question whether to restore a backup now.
    static QString databaseDamagedText(const QString &detail);

    // Another program holds the file locked for longer than the wait: the
    // file is sound, the program ends and can be started again later.
    static QString databaseBusyText();

    // Several computers on one file: the warning given at start when the
    // file lies on a network file system.
    static QString networkFileSystemText();
    // Whether a file system type (statfs's f_type) is a network one: NFS,
    // SMB, SMB2, CIFS.
    static bool isNetworkFileSystem(qint64 type);
    // The file system type of the folder holding `path` (statfs), 0 when it
    // cannot be read.
    static qint64 fileSystemType(const QString &path);
    // Test seam: how the file system type of the database is found.
    void setFileSystemProbe(std::function<qint64(const QString &path)> probe) { m_fsType = std::move(probe); }

    // What is wrong with the database found at start-up.
    enum class Fault { None, Missing, Damaged, ReadOnly, Version, Busy };

    TDM1 *dataModule() const { return m_dm.get(); }
    ChangeWatch *changeWatch() const { return m_watch.get(); }
    // How often the data is looked at for other programs' commits.
    static constexpr int watchIntervalMs = 1000;
    TFmain1 *mainWindow() const { return m_main.get(); }
    // The read of the whole file, started after the login in the background
    // (none on a server); nullptr before.
    FileCheck *fileCheck() const { return m_check.get(); }

private:
    // Opens the database through a new data module and checks what the
    // program cannot work without: the key, the version, the schema and the
    // root of every table and index (a server's check reads its tables).
    // Every page of a file is read after the login (startFileCheck).
    // `detail` gets what the engine said.
    Fault openDatabase(QString *detail);
    // Starts the background read of every page of the file; damage it finds
    // is reported like damage met by a window, and written to the run log.
    void startFileCheck();
    // Reports the fault; a damaged file is offered the restore dialog. True
    // when a backup was restored (the database is then opened again).
    bool reportFault(Fault fault, const QString &detail);

    // This program, announced to the others on the same data.
    void announce();

    QString m_folder;
    QString m_source;
    bool m_lastRunAbnormal = false;
    QString m_logPath;
    std::function<void(int)> m_wait;
    std::function<qint64(const QString &)> m_fsType;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<Tills::Presence> m_presence;
    // Announces what other programs commit to the same data, so that the
    // open lists follow it.
    std::unique_ptr<ChangeWatch> m_watch;
    std::unique_ptr<TFmain1> m_main;
    std::unique_ptr<FileCheck> m_check;
};

// Loads the program's pictures; call once before the first window.
void initResources();
