#include "Ustage.h"

#include "datafiles.h"

#include "core/clock.h"
#include "core/session.h"
#include "core/tracelog.h"
#include "db/datamodule.h"
#include "db/serveradmin.h"
#include "db/tills.h"
#include "widgets/msg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QStringList>

namespace Stage {
namespace {

// The child windows open in the main window that holds `opener`, by title.
QStringList openWindows(QWidget *opener)
{
    QStringList out;
    QWidget *top = opener ? opener->window() : nullptr;
    // A dialog's window is itself; the main window is its parent.
    if (top && top->parentWidget())
        top = top->parentWidget()->window();
    QMdiArea *area = top ? top->findChild<QMdiArea *>() : nullptr;
    // A dialog made without an owner: the main window is the one showing
    // child windows.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (area)
            break;
        if (w->isVisible() && qobject_cast<QMainWindow *>(w))
            area = w->findChild<QMdiArea *>();
    }
    if (!area)
        return out;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (sub->isHidden() || !sub->widget() || sub->widget()->property(HoldsNoData).toBool())
            continue;
        const QString title = sub->widget()->windowTitle();
        out << (title.isEmpty() ? sub->windowTitle() : title);
    }
    return out;
}

} // namespace

QString actionName(Kind kind)
{
    switch (kind) {
    case Kind::Restore:
        return QStringLiteral("恢复数据库");
    case Kind::Compaction:
        return QStringLiteral("压缩数据库");
    case Kind::Clearing:
        return QStringLiteral("清空数据库");
    }
    return {};
}

QString autoBackupPath(const QString &databasePath)
{
    const QString name = DataFiles::databaseName(databasePath) + QStringLiteral("-清空前-")
                         + Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".bak");
    QString path = QDir(DataFiles::backupFolder(databasePath)).filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(DataFiles::backupFolder(databasePath))
                   .filePath(QFileInfo(name).completeBaseName() + QStringLiteral("-%1.bak").arg(n));
    return path;
}

QString refusal(const Work &work, QWidget *opener, TDM1 &dm)
{
    const QString action = actionName(work.kind);
    if (!work.beforeLogin) {
        // A cashier could otherwise put an old backup over the day's sales.
        if (Session::current().operatorName() != Session::Administrator)
            return QStringLiteral("只有“%1”才能%2！").arg(Session::Administrator, action);
        // The windows work on the data being replaced: an open till holds
        // a bill number and lines of its own.
        const QStringList windows = openWindows(opener);
        if (!windows.isEmpty())
            return QStringLiteral("请先关闭其他窗口！\n还开着的窗口：%1").arg(windows.join(QStringLiteral("、")));
        // Other programs on the same data, on this computer or another.
        const auto others = Tills::others(dm.ADOC1, Tills::currentId());
        if (!others)
            return QStringLiteral("无法确认是否还有其他电脑在使用数据，不能%1！\n%2").arg(action, dm.ADOC1.errorText());
        if (!others->empty())
            return QStringLiteral("其他电脑或程序正在使用同一份数据：%1。\n请先在那里退出本软件，再%2。")
                .arg(Tills::describe(*others), action);
    }
    // On a server, every other session on the shop's database: a program
    // still at its login, a till of an older version, a tool.
    if (dm.ADOC1.isServer()) {
        const auto sessions = ServerAdmin::otherSessions(dm.ADOC1);
        if (!sessions)
            return QStringLiteral("无法确认是否还有其他电脑在使用数据，不能%1！\n%2").arg(action, dm.ADOC1.errorText());
        if (!sessions->isEmpty())
            return QStringLiteral("其他电脑或程序正在使用同一份数据：%1。\n请先在那里退出本软件，再%2。")
                .arg(sessions->join(QStringLiteral("、")), action);
    }
    if (Tills::anyOtherProgram(dm.ADOC1.path()))
        return QStringLiteral("另一个程序正在使用同一份数据。\n请先退出它，再%1。").arg(action);
    return {};
}

Outcome run(QWidget *opener, TDM1 &dm, const Work &work)
{
    Outcome out;
    if (const QString refused = refusal(work, opener, dm); !refused.isEmpty()) {
        Msg::warn(opener, refused);
        return out;
    }
    if (!work.question.isEmpty() && !Msg::ask(opener, work.question))
        return out;

    // Clearing cannot be undone: the data as it stands is saved first.
    if (work.kind == Kind::Clearing) {
        QDir().mkpath(DataFiles::backupFolder(dm.ADOC1.path()));
        const QString target = autoBackupPath(dm.ADOC1.path());
        const DataFiles::Result r = DataFiles::backup(dm.ADOC1, target);
        if (!r.ok) {
            Msg::info(opener, QStringLiteral("自动备份数据库失败，没有清除任何数据！\n") + r.detail);
            return out;
        }
        out.autoBackup = target;
    }

    // What the open windows show is shown again afterwards, on the new data.
    QList<Dataset *> wereOpen;
    for (Dataset *q : dm.sharedQueries())
        if (q->isOpen())
            wereOpen << q;
    // The file is replaced under this program's row of running programs: it
    // lets go, and announces itself again on what is there afterwards.
    Tills::Presence *presence = Tills::current();
    const bool replacesFile = work.kind != Kind::Clearing;
    const bool announced = replacesFile && presence && presence->isStarted();
    if (announced)
        presence->stop(dm.ADOC1);

    {
        QProgressDialog progress(opener);
        progress.setObjectName(QStringLiteral("StageProgress"));
        progress.setWindowTitle(actionName(work.kind));
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(0);
        progress.setRange(0, 100);
        progress.setWindowModality(Qt::WindowModal);
        progress.setLabelText(QStringLiteral("正在%1，请稍候…").arg(actionName(work.kind)));
        progress.setValue(0);
        out.ran = true;
        out.ok = work.run([&progress](int percent, const QString &text) {
            if (!text.isEmpty())
                progress.setLabelText(text);
            progress.setValue(qBound(0, percent, 100));
        });
        progress.setValue(100);
    }

    if (dm.ADOC1.ensureOpen()) {
        dm.reopenSettings();
        for (Dataset *q : std::as_const(wereOpen))
            q->isOpen() ? q->refresh() : q->open();
    }
    if (announced) {
        QString error;
        Tills::forgetGone(dm.ADOC1);
        if (presence->start(dm.ADOC1, &error))
            presence->heartbeat(dm.ADOC1, Session::current().operatorName());
        else
            TraceLog::error(QStringLiteral("无法登记本程序：") + error);
    }
    return out;
}

} // namespace Stage
