#pragma once

#include <QString>
#include <functional>

class QWidget;
class TDM1;

// The operations that replace or empty the shop's data (restore, compaction,
// clearing) run one sequence, here and nowhere else:
//
//   1. only the operator "系统管理员" may run them;
//   2. every other child window of the main window is closed, and no other
//      program works on the same data (another till on this computer or on
//      another one);
//   3. the operator's question;
//   4. for clearing, an automatic backup first;
//   5. the work, with a progress dialog;
//   6. every shared query that was open is opened again on the new data, the
//      shop settings with them, and this program announced again.
//
// A refusal at 1 or 2 is a message naming why (the windows, the computers);
// nothing is asked and nothing changes.
namespace Stage {

enum class Kind { Restore, Compaction, Clearing };

// "恢复数据库", "压缩数据库", "清空数据库".
QString actionName(Kind kind);

// Says how far the work is: `percent` 0-100 and a line of text.
using Progress = std::function<void(int percent, const QString &text)>;

struct Work
{
    Kind kind = Kind::Restore;
    // Asked after the checks (OK and Cancel); empty: nothing is asked.
    QString question;
    // Run at start-up, before anyone logged in (a damaged file's restore):
    // there is neither an operator nor a main window to check; other
    // programs still are.
    bool beforeLogin = false;
    // The work itself; true when it did what it should (its own messages
    // are the caller's).
    std::function<bool(const Progress &progress)> run;
};

struct Outcome
{
    bool ran = false;     // the checks passed, the operator agreed, the work ran
    bool ok = false;      // and it succeeded
    QString autoBackup;   // clearing: where the automatic backup was saved
};

// Why the operation may not run now (steps 1 and 2), empty when it may.
// `opener` is the dialog (its main window holds the child windows).
QString refusal(const Work &work, QWidget *opener, TDM1 &dm);

// Runs the whole sequence.
Outcome run(QWidget *opener, TDM1 &dm, const Work &work);

// The name of the automatic backup taken before clearing:
// "REDIrid1-清空前-20240308093000.bak" in the backup folder.
QString autoBackupPath(const QString &databasePath);

// A child window of the main window that holds no data of the shop (the
// navigation chart) carries this property and does not count as open.
inline const char *const HoldsNoData = "salonHoldsNoData";

} // namespace Stage
