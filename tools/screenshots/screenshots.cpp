// Takes the pictures of the README and docs/: a small shop in a fresh
// database, the main window at 1366×768 as an operator sees it (the member
// list and the till maximized, the goods dialog, a printed page).
//   screenshots OUTPUT_FOLDER      (QT_QPA_PLATFORM=offscreen works)
#include "app/Udl1.h"
#include "app/Umain1.h"
#include "app/startup.h"
#include "app/translations.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "records/Utjsp1.h"
#include "reports/reportengine.h"
#include "reports/reportforms.h"
#include "sales/Utjxsd1.h"
#include "widgets/fonts.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Runs five rounds of event processing so that queued layout, paint and deferred work can happen
// before a grab. Five is a fixed count; it does not wait until the queue is empty.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Settles, grabs the widget as it is drawn and saves it as folder/name, with the format taken from
// the suffix. It prints "wrote" or "FAILED" with the path and returns the result, so callers can
// count failures.
bool save(QWidget &w, const QString &folder, const char *name)
{
    settle();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// A failed statement is only reported to stderr with its text and the connection's error. Seeding
// goes on, and the pictures show whatever rows did go in.
void exec(Connection &c, const QString &sql)
{
    if (!c.exec(sql))
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(c.errorText()));
}

// A shop of a few weeks: members, goods, employees.
void fillShop(Connection &c)
{
    // Runs against the freshly created database. The update changes whatever rows danwei already
    // holds, while the later statements add new rows.
    exec(c, QStringLiteral("update danwei set mczc = '丽人坊美发店', mcdy = '丽人坊', dh = '0571-88886666'"));
    exec(c, QStringLiteral("insert into yg (xm) values ('张师傅'), ('李小红')"));
    exec(c, QStringLiteral("insert into dj (dj, zk) values ('金卡会员', 8500), ('银卡会员', 9500)"));
    // The rows include a very long name and empty addresses, and one row has ztbj '不可用' instead of
    // '可用'.
    exec(c, QStringLiteral(
                "insert into kh (bm, mc, xb, dj, zk, ye, zxf, zjf, csrq, lxdh, lxdz, kkrq, ztbj) values "
                "('8000123401', '王丽华女士', '女', '金卡会员', 8500, 12500000, 36800000, 3680000, '19880315', "
                "'13900001234', '杭州市西湖区文三路 88 号', '2026-11-02', '可用'),"
                "('8000123402', '陈思远', '男', '银卡会员', 9500, 3000000, 5200000, 520000, '19920721', "
                "'13812345678', '杭州市拱墅区莫干山路 1001 号 3 幢 2 单元', '2026-11-15', '可用'),"
                "('8000123403', '欧阳明月（老顾客，每月第一个周六来做护理，喜欢安静的位置，不要推荐办卡）', '女', "
                "'金卡会员', 8500, 800000, 12000000, 1200000, '19750630', '0571-87654321', '', '2026-12-01', '可用'),"
                "('8000123404', '刘先生', '男', '银卡会员', 9500, 0, 600000, 60000, '20010909', '15900000000', "
                "'', '2026-12-10', '不可用')"));
    // The till below enters F002 and both thirteen-digit txm codes, so these rows must exist for
    // its lines to fill.
    exec(c, QStringLiteral(
                "insert into sp (lb, txm, ppgg, dw, jj, xj, kcsl, kcjg, kcje, jfjs, ztbj) values "
                "('服务类', 'F001', '洗剪吹', '次', 0, 380000, 0, 0, 0, 10000, '打折'),"
                "('服务类', 'F002', '烫发（含护理）', '次', 0, 2680000, 0, 0, 0, 10000, '打折'),"
                "('洗护类', '6901234567890', '控油洗发水 500ml', '瓶', 350000, 680000, 240000, 350000, 8400000, "
                "10000, '不打折'),"
                "('洗护类', '6901234567891', '修护发膜 250ml', '支', 420000, 880000, 120000, 420000, 5040000, "
                "10000, '打折')"));
    exec(c, QStringLiteral("insert into lb (lb) values ('洗护类')"));
}

// Opens a window through the main window's menu choice, then maximizes whichever subwindow became
// active. It returns null if none did.
QMdiSubWindow *maximized(TFmain1 &w, const QString &menuItem)
{
    w.choose(menuItem);
    settle();
    QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
    if (sub)
        sub->showMaximized();
    return sub;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = app.arguments().at(1);
    // mkpath also creates missing parent folders. Its result is not checked, so a failure only
    // shows later as FAILED saves.
    QDir().mkpath(out);
    Fonts::applyApplicationFont();
    installQtTranslations();
    initResources();

    // The database sits in a temporary folder that is removed when dir leaves scope at the end of
    // main. Only the pictures remain.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("REDIrid1.mdb"));
    QString error;
    if (!Connection::createDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TDM1 dm(path);
    if (!dm.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm.errorText()));
        return 1;
    }
    // Publishes the data module through the global DM1 so the windows created below can reach it.
    DM1 = &dm;
    fillShop(dm.ADOC1);

    // The built-in operator logs in.
    Modal::setHandler([](QDialog &d) {
        if (auto *login = qobject_cast<TFdl1 *>(&d)) {
            login->ComboBox1->setCurrentIndex(login->ComboBox1->findText(QStringLiteral("系统管理员")));
            login->Edit1->setText(QStringLiteral("888888"));
            login->SpeedButton1->click();
        }
        return int(QDialog::Rejected);
    });
    {
        TFdl1 login;
        Modal::exec(login);
    }
    // Clearing the handler restores normal modal behaviour for the windows that follow.
    Modal::setHandler({});

    int failures = 0;
    TFmain1 main;
    main.setProgramFolder(dir.path());
    main.resize(1366, 768);
    main.show();
    settle();
    main.showNavigationChart();
    failures += !save(main, out, "main-window.png");
    // Closing every subwindow between shots keeps each picture to a single window.
    main.mdiArea()->closeAllSubWindows();

    maximized(main, QStringLiteral("N203"));
    failures += !save(main, out, "member-list.png");
    main.mdiArea()->closeAllSubWindows();

    maximized(main, QStringLiteral("N302"));
    // Fills jsr and hybm, then types each code into txm followed by Return, in the order F002,
    // then the two thirteen-digit codes.
    if (auto *till = qobject_cast<TFtjxsd1 *>(main.mdiArea()->activeSubWindow()->widget())) {
        till->jsr->setText(QStringLiteral("张师傅"));
        till->hybm->setText(QStringLiteral("8000123401"));
        for (const char *code : {"F002", "6901234567890", "6901234567891"}) {
            till->txm->setText(QString::fromLatin1(code));
            QTest::keyClick(till->txm, Qt::Key_Return);
        }
    }
    failures += !save(main, out, "till.png");
    main.mdiArea()->closeAllSubWindows();

    // The goods dialog, over the goods list.
    main.choose(QStringLiteral("N201"));
    settle();
    // The lambda captures failures by reference, so a failed grab inside the dialog still counts.
    // The dialog is shown, edited, grabbed and hidden within the handler.
    Modal::setHandler([&](QDialog &d) {
        if (auto *g = qobject_cast<TFtjsp1 *>(&d)) {
            g->show();
            g->Edit2->setText(QStringLiteral("修护发膜 250ml"));
            failures += !save(*g, out, "goods-dialog.png");
            g->hide();
        }
        return int(QDialog::Rejected);
    });
    // runAdd is passed the widget of the active subwindow, which is the window opened by N201 just
    // above.
    TFtjsp1::runAdd(main.mdiArea()->activeSubWindow()->widget());
    Modal::setHandler({});
    main.mdiArea()->closeAllSubWindows();

    // A printed page of the member list, drawn as the printer and the PDF get it.
    {
        Dataset members(dm.ADOC1, QStringLiteral("kh"));
        members.setStatement(QStringLiteral("select * from kh order by id"));
        members.open();
        ReportForms::Request r = ReportForms::request(ReportForms::Caller::TFkh1);
        r.shopHeading = QStringLiteral("丽人坊");
        const Rpt::Rendered page = ReportForms::render(r, members);
        // For example, a 210×297 mm paper at 5 dots per mm gives a 1050×1485 image.
        const double dotsPerMm = 5;
        QImage image(qRound(page.paperMm.width() * dotsPerMm), qRound(page.paperMm.height() * dotsPerMm),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Rpt::paintPage(painter, page.pages.first(), dotsPerMm);
        painter.end();
        // The top half of the page holds the rows.
        const QImage top = image.copy(0, 0, image.width(), image.height() / 3);
        const QString file = QDir(out).filePath(QStringLiteral("report-page.png"));
        const bool ok = top.save(file);
        failures += !ok;
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
        QString pdfError;
        // The PDF is written into the temporary folder and deleted with it. Only whether writing
        // succeeded affects failures.
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("members.pdf"));
        if (!Rpt::writePdf(page, pdf, &pdfError)) {
            ++failures;
            std::fprintf(stderr, "PDF: %s\n", qPrintable(pdfError));
        }
    }
    // DM1 is cleared before dm is destroyed at the end of main, so the global never points at a
    // destroyed module.
    DM1 = nullptr;
    // Exits with 1 if any picture or the PDF failed, otherwise 0.
    return failures == 0 ? 0 : 1;
}
