// The goods pickers and the goods picture window.
#include "goodsfixture.h"

#include "records/Usp1.h"
#include "records/Usp2.h"
#include "records/Usp3.h"
#include "records/Utjsp1.h"
#include "records/Utjsp2.h"
#include "widgets/categorytree.h"
#include "widgets/datagrid.h"
#include "widgets/mdichildren.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace goods;

namespace {

// The smallest GIF picture: one pixel.
const QByteArray OnePixelGif = QByteArray::fromHex(
    "47494638396101000100800000ff000000000021f90400000000002c00000000010001000002024401003b");

class GoodsPickerTest : public GoodsTest
{
protected:
    GoodsPickerTest() { fillShop(); }
    // The goods query shown: a picker's own while one is open, else the list's.
    Dataset *picker = nullptr;
    Dataset &q() { return picker ? *picker : DM1->AQsp1; }
    QStringList listed()
    {
        QStringList names;
        for (int r = 0; r < q().recordCount(); ++r)
            names << q().valueAt(r, q().columnIndex(QStringLiteral("ppgg"))).toText();
        return names;
    }
};

// A stand-in for the purchase, stock movement and unit conversion dialogs:
// the controls the picker writes into.
struct Opener : QDialog
{
    Opener()
    {
        for (const char *name : {"lb", "Edit4", "Edit5", "Edit6", "Edit7"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(name));
        }
        sao = new QLabel(QStringLiteral("xuan"), this);
        sao->setObjectName(QStringLiteral("sao"));
    }
    QString at(const char *name) const { return findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }
    QLabel *sao;
};

// Each opener's mark decides the columns shown and what the choice writes.
TEST_F(GoodsPickerTest, GoodsPickerWritesWhatItsMarkNames)
{
    struct Case
    {
        const char *mark;
        QStringList hidden;
        QStringList written; // lb, Edit4, Edit5, Edit6, Edit7
        const char *sao;     // after closing
    };
    // 洗发水: code 6901, unit 瓶, purchase price 0 (fixture), stock price 0.
    sql(QStringLiteral("update sp set jj=:jj, kcjg=:kcjg where txm='6901'"),
        {{":jj", Money::parse(u"20.5")}, {":kcjg", Money::parse(u"21.25")}});
    const Case cases[] = {
        {"tjcg", {QStringLiteral("kcjg")}, {QStringLiteral("洗护"), "6901", QStringLiteral("洗发水"), QStringLiteral("瓶"), "20.5"}, "sao"},
        {"tjrk", {QStringLiteral("jj")}, {QStringLiteral("洗护"), "6901", QStringLiteral("洗发水"), QStringLiteral("瓶"), "21.25"}, "xuan"},
        {"xgkc2", {QStringLiteral("kcjg"), QStringLiteral("ms")}, {"", "", "6901", QStringLiteral("洗发水"), QStringLiteral("瓶")}, "sao"},
    };
    for (const Case &c : cases) {
        Opener opener;
        on(QStringLiteral("TFsp2"), [&](QDialog &d) {
            auto &p = static_cast<TFsp2 &>(d);
            EXPECT_EQ(s(d.windowTitle()), "选择商品资料");
            QStringList hidden;
            const DatasetModel *m = p.grid()->gridModel();
            for (int col = 0; col < m->columnCount(); ++col)
                if (p.grid()->isColumnHidden(col))
                    hidden << m->field(col);
            EXPECT_EQ(hidden, c.hidden) << c.mark;
            type(p.Edit3, QStringLiteral("6901"));
            key(p.Edit3, Qt::Key_Return); // Enter in the code field chooses
            EXPECT_FALSE(d.isVisible());
            return int(QDialog::Rejected);
        });
        TFsp2::run(&opener, QString::fromLatin1(c.mark));
        EXPECT_EQ((QStringList{opener.at("lb"), opener.at("Edit4"), opener.at("Edit5"), opener.at("Edit6"),
                               opener.at("Edit7")}),
                  c.written)
            << c.mark;
        EXPECT_EQ(s(opener.sao->text()), c.sao) << c.mark;
    }
    // Closing without a choice gives the look-up mark back as well.
    Opener opener;
    on(QStringLiteral("TFsp2"), [&](QDialog &d) {
        key(&d, Qt::Key_Escape);
        return int(QDialog::Rejected);
    });
    TFsp2::run(&opener, QStringLiteral("tjcg"));
    EXPECT_EQ(s(opener.sao->text()), "sao");
    EXPECT_TRUE(opener.at("Edit4").isEmpty());
    EXPECT_TRUE(msgs.messages.empty());
}

// Both pickers search at every keystroke, "%" and "_" taken literally; a tree
// click empties the search fields and lists one category.
TEST_F(GoodsPickerTest, SearchAndTree)
{
    addItem({QStringLiteral("美发"), QStringLiteral("7_1"), QStringLiteral("5%啫喱"), QStringLiteral("支"), "9", "1"});
    addItem({QStringLiteral("美发"), QStringLiteral("701"), QStringLiteral("50啫喱"), QStringLiteral("支"), "9", "1"});
    // The goods list, open meanwhile, keeps its rows.
    ASSERT_TRUE(TFsp1::openAll());
    const int listedByTheList = DM1->AQsp1.recordCount();
    Opener opener;
    on(QStringLiteral("TFsp2"), [&](QDialog &d) {
        auto &p = static_cast<TFsp2 &>(d);
        picker = p.dataset();
        EXPECT_NE(picker, &DM1->AQsp1);
        EXPECT_EQ(listed().size(), 7);
        type(p.Edit2, QStringLiteral("5%"));
        EXPECT_EQ(listed(), QStringList{QStringLiteral("5%啫喱")});
        p.Edit2->clear();
        type(p.Edit3, QStringLiteral("7_"));
        EXPECT_EQ(listed(), QStringList{QStringLiteral("5%啫喱")});
        type(p.Edit3, QStringLiteral("x"));
        EXPECT_TRUE(listed().isEmpty());
        click(&d, QStringLiteral("xuan"));
        EXPECT_TRUE(d.isVisible());
        emit p.TreeView1->categoryClicked(QStringLiteral("服务类"));
        EXPECT_TRUE(p.Edit3->text().isEmpty());
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("洗剪吹"), QStringLiteral("烫发")}));
        EXPECT_EQ(d.focusWidget(), p.grid());
        return int(QDialog::Rejected);
    });
    TFsp2::run(&opener, QStringLiteral("tjcg"));
    picker = nullptr;
    EXPECT_EQ(DM1->AQsp1.recordCount(), listedByTheList);
    EXPECT_EQ(listedByTheList, 7);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("没有项目可选择！")});
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
}

// The picker beside the bill: each choice goes to the bill window and the
// picker stays open; its "新增" adds goods under its own caption.
TEST_F(GoodsPickerTest, BillPickerHandsEveryChoiceOnAndStaysOpen)
{
    QMdiArea area;
    area.show();
    QPointer<TFsp3> picker = MdiChildren::activateOrCreate<TFsp3>(&area, [] { return new TFsp3; });
    QStringList chosen;
    picker->setOnChosen([&](Dataset &d) { chosen << d.text(QStringLiteral("ppgg")); });
    this->picker = picker->dataset();
    EXPECT_EQ(listed().size(), 5) << "shown: the search ran";
    ASSERT_TRUE(q().locate(QStringLiteral("ppgg"), QStringLiteral("发蜡")));
    for (int i = 0; i < 3; ++i)
        emit picker->grid()->rowDoubleClicked(q().current());
    EXPECT_EQ(chosen, QStringList(3, QStringLiteral("发蜡")));
    EXPECT_TRUE(picker->isVisible());
    const DatasetModel *m = picker->grid()->gridModel();
    EXPECT_EQ(m->data(m->index(q().current(), 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
        EXPECT_EQ(s(d.windowTitle()), "新增商品名称");
        EXPECT_EQ(s(static_cast<TFtjsp1 &>(d).Edit3->text()), "无");
        return int(QDialog::Rejected);
    });
    click(picker, QStringLiteral("xin"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("TFtjsp1")});

    key(picker, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull()) << "closing frees the picker";
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// Paging through the listed goods: the buttons at either end are disabled
// once the list reports it, and the list keeps the row the window ends on.
TEST_F(GoodsPickerTest, PictureWindowPagesThroughTheList)
{
    TFsp1 list;
    ASSERT_TRUE(q().locate(QStringLiteral("ppgg"), QStringLiteral("护发素")));
    struct Step
    {
        const char *button;
        const char *shown;   // ppgg afterwards
        const char *enabled; // BB1..BB4 as "1"/"0"
    };
    const Step steps[] = {
        {"BB2", "洗发水", "1111"}, {"BB2", "洗发水", "0011"}, {"BB3", "护发素", "1111"}, {"BB4", "烫发", "1111"},
        {"BB3", "烫发", "1100"},   {"BB1", "洗发水", "0011"}, {"BB3", "护发素", "1111"},
    };
    on(QStringLiteral("TFtjsp2"), [&](QDialog &d) {
        auto &w = static_cast<TFtjsp2 &>(d);
        EXPECT_EQ(s(w.ppgg->text()), "护发素");
        EXPECT_EQ(s(w.txm->text()), "6902");
        EXPECT_EQ(s(w.xj->text()), "42");
        EXPECT_EQ(s(w.dw->text()), "瓶");
        for (const Step &st : steps) {
            click(&d, QString::fromLatin1(st.button));
            QString enabled;
            for (QPushButton *b : {w.BB1, w.BB2, w.BB3, w.BB4})
                enabled += b->isEnabled() ? u'1' : u'0';
            EXPECT_EQ(s(w.ppgg->text()), st.shown) << st.button;
            EXPECT_EQ(s(enabled), st.enabled) << st.button << " to " << st.shown;
        }
        click(&d, QStringLiteral("BB5"));
        EXPECT_FALSE(d.isVisible());
        return int(QDialog::Rejected);
    });
    click(&list, QStringLiteral("SBpic"));
    EXPECT_EQ(s(q().text(QStringLiteral("ppgg"))), "护发素");
}

// Pictures named in `bz`: JPEG and GIF files show, a missing or broken file
// leaves the box empty without a message; the goods dialog shows the picture
// chosen with its file dialog.
TEST_F(GoodsPickerTest, PicturesShowGifAndJpegAndNothingElse)
{
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("一.gif"));
    const QString jpg = dir.filePath(QStringLiteral("二.jpg"));
    const QString broken = dir.filePath(QStringLiteral("三.jpg"));
    {
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OnePixelGif);
    }
    QImage big(1200, 600, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(jpg, "JPG"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const struct
    {
        QString path;
        QSize size; // 0 x 0: no picture
    } cases[] = {
        {gif, {1, 1}}, {jpg, {480, 240}}, {broken, {0, 0}}, {dir.filePath(QStringLiteral("无.gif")), {0, 0}}, {QString(), {0, 0}},
    };
    QLabel box;
    box.setFixedSize(480, 360);
    for (const auto &c : cases) {
        box.setPixmap(QPixmap(5, 5));
        TFtjsp2::showPicture(&box, c.path);
        EXPECT_EQ(box.pixmap().size(), c.size) << s(c.path);
    }

    TFtjsp1::setFileChooser([&](QWidget *, const QString &caption, const QString &filter) {
        EXPECT_EQ(s(caption), "选择对应图片");
        EXPECT_TRUE(filter.contains(QStringLiteral("*.gif")));
        return gif;
    });
    TFtjsp1 d;
    d.SpeedButton3->click();
    TFtjsp1::setFileChooser({});
    EXPECT_EQ(d.Edit13->text(), gif);
    EXPECT_EQ(d.Image1->pixmap().size(), QSize(1, 1));
    d.Edit13->clear();
    EXPECT_TRUE(d.Image1->pixmap().isNull());
    EXPECT_TRUE(msgs.messages.empty());
}

} // namespace
