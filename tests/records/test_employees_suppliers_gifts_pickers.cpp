// The employee, supplier and gift pickers: the choice goes into the opener's
// control that the mark names, the search takes "%" and "_" literally, an
// empty result refuses the choice, "新增" adds to what the picker shows.

#include "partnersfixture.h"

#include "records/Ughs2.h"
#include "records/Uyg2.h"
#include "records/Uzp2.h"

#include <QFormLayout>
#include <QLabel>

namespace partners {
namespace {

struct PickerFamily
{
    const char *name;
    QString picker;      // objectName
    QString table, key;  // the field chosen by name
    QString nameSearch;  // the picker's search field for names
    QString otherSearch; // its second search field
    QString otherField;  // what that field searches
    QString nothing;     // the message of an empty picker
    QString dialog;      // the add dialog "新增" opens
    // Runs the picker for the opener with the mark; true when chosen.
    std::function<bool(QWidget *, const QString &)> pick;
    QHash<QString, QStringList> targets; // mark -> controls, in the order code, name, unit, points
};

const QList<PickerFamily> &pickers()
{
    static const QList<PickerFamily> all{
        {"employees", "TFyg2", "yg", "xm", "Edit1", "Edit2", "bm", "没有员工可选择！", "TFtjyg1",
         [](QWidget *o, const QString &m) { return TFyg2::pick(o, m); },
         {{"tjdui", {"Edit3"}}, {"tjcg", {"Edit2"}}, {"tjcz", {"jsr"}}, {"tjxs", {"jsr"}}, {"tjrk", {"Edit2"}},
          {"tjyffx", {"Edit3"}}, {"tjysfx", {"Edit3"}}, {"tjfkfx", {"Edit5"}}, {"tjskfx", {"Edit5"}},
          {"tjszfx", {"Edit1"}}}},
        {"suppliers", "TFghs2", "ghs", "mc", "Edit1", "Edit2", "lxdz", "没有厂商可选择！", "TFtjghs1",
         [](QWidget *o, const QString &m) { return TFghs2::pick(o, m); },
         {{"tjcg", {"Edit1"}}, {"tjyffx", {"Edit1"}}, {"xgkc3", {"ghs"}}}},
        {"gifts", "TFzp2", "zp", "ppgg", "Edit2", "Edit1", "txm", "没有增品可选择！", "TFtjzp1",
         [](QWidget *o, const QString &m) { return TFzp2::pick(o, m); },
         {{"tjdui", {"Edit4", "Edit5", "Edit6", "Edit7"}}}},
    };
    return all;
}

// A stand-in for a business dialog: every control any picker writes into,
// and the exchange dialog's look-up marker.
struct Opener : QDialog
{
    Opener()
    {
        setObjectName(QStringLiteral("Opener"));
        auto *form = new QFormLayout(this);
        for (const char *n : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "jsr", "ghs"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(n));
            form->addRow(QString::fromLatin1(n), e);
            edits << e;
        }
        sao = new QLabel(QStringLiteral("xuan"), this);
        sao->setObjectName(QStringLiteral("SAO"));
        sao->hide();
    }
    // "control=text" for every control that is not empty.
    QStringList filled() const
    {
        QStringList out;
        for (QLineEdit *e : edits)
            if (!e->text().isEmpty())
                out << e->objectName() + u'=' + e->text();
        return out;
    }
    QList<QLineEdit *> edits;
    QLabel *sao;
};

using PartnerPickersTest = PartnersTest;

void seed(PartnersTest &t, const PickerFamily &f)
{
    // id order: 50%折扣, 500折扣, a_b, axb
    const char *names[] = {"50%折扣", "500折扣", "a_b", "axb"};
    const char *others[] = {"杭州", "北京", "杭州", "上海"};
    int n = 0;
    for (int i = 0; i < 4; ++i)
        t.sql(QStringLiteral("insert into %1 (%2, %3) values (:k, :o)").arg(f.table, f.key, f.otherField),
              {{":k", QString::fromUtf8(names[i])}, {":o", QString::fromUtf8(others[i]) + QString::number(++n)}});
    if (f.table == QLatin1String("zp"))
        t.sql(QStringLiteral("update zp set dw = '个', jfjs = :p"), {{":p", Money::fromInt(30)}});
}

TEST_F(PartnerPickersTest, TheChoiceGoesIntoTheControlTheMarkNames)
{
    for (const PickerFamily &f : pickers()) {
        SCOPED_TRACE(f.name);
        seed(*this, f);
        QHash<QString, QStringList> marks = f.targets;
        marks.insert(QStringLiteral("elsewhere"), {}); // a mark no opener uses writes nothing
        for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
            SCOPED_TRACE(s(it.key()));
            Opener opener;
            on(f.picker, [&](QDialog &d) {
                EXPECT_EQ(s(d.findChild<QLabel *>("xzbj")->text()), s(it.key()));
                // "_" is a character, not a wildcard.
                field(&d, f.nameSearch)->setText(QStringLiteral("_"));
                EXPECT_EQ(static_cast<Picker &>(d).dataset()->recordCount(), 1);
                click(&d, "xuan");
                EXPECT_FALSE(d.isVisible());
                return int(QDialog::Rejected);
            });
            EXPECT_TRUE(f.pick(&opener, it.key()));
            QStringList expected;
            const QStringList values = f.table == QLatin1String("zp") ? QStringList{"杭州3", "a_b", "个", "30"}
                                                                       : QStringList{"a_b"};
            for (int i = 0; i < it.value().size(); ++i)
                expected << it.value()[i] + u'=' + values[i];
            expected.sort();
            QStringList got = opener.filled();
            got.sort();
            EXPECT_EQ(got, expected);
        }
    }
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
}

TEST_F(PartnerPickersTest, SearchesLiterallyAndRefusesAnEmptyChoice)
{
    for (const PickerFamily &f : pickers()) {
        SCOPED_TRACE(f.name);
        seed(*this, f);
        // The list of the same table, open in another window, keeps its rows
        // whatever the picker searches.
        Dataset &list = *DM1->query("AQ" + f.table + "1");
        list.setStatement("select * from " + f.table + " order by id");
        ASSERT_TRUE(list.open());
        ASSERT_TRUE(list.moveTo(3));
        msgs.clear();
        Opener opener;
        on(f.picker, [&](QDialog &d) {
            Dataset &q = *static_cast<Picker &>(d).dataset();
            EXPECT_NE(&q, &list);
            EXPECT_EQ(q.recordCount(), 4); // everything on showing
            QLineEdit *byName = field(&d, f.nameSearch);
            QLineEdit *byOther = field(&d, f.otherSearch);
            byName->setText(QStringLiteral("%"));
            EXPECT_EQ(q.recordCount(), 1);
            EXPECT_EQ(s(q.text(f.key)), "50%折扣");
            byName->setText(QStringLiteral("0"));
            EXPECT_EQ(q.recordCount(), 2);
            byOther->setText(QStringLiteral("北京"));
            EXPECT_EQ(q.recordCount(), 1);
            EXPECT_EQ(s(q.text(f.key)), "500折扣");
            byOther->setText(QStringLiteral("广州"));
            EXPECT_EQ(q.recordCount(), 0);
            click(&d, "xuan");
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(msgs.texts(), QStringList{f.nothing});
            EXPECT_EQ(msgs.messages.back().icon, Msg::Icon::Warning);
            // Escape closes without a choice.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&d, &esc);
            EXPECT_FALSE(d.isVisible());
            return int(QDialog::Accepted);
        });
        EXPECT_FALSE(f.pick(&opener, f.targets.begin().key()));
        EXPECT_TRUE(opener.filled().isEmpty());
        EXPECT_EQ(list.recordCount(), 4);
        EXPECT_EQ(list.current(), 3);
        list.close();
    }
}

TEST_F(PartnerPickersTest, AddingFromThePickerShowsTheNewRecordThere)
{
    for (const PickerFamily &f : pickers()) {
        SCOPED_TRACE(f.name);
        Opener opener;
        on(f.dialog, [&](QDialog &d) {
            EXPECT_EQ(s(d.findChild<QLabel *>("ST1")->text()), "新增");
            field(&d, "Edit1")->setText(QStringLiteral("新人"));
            if (f.table == QLatin1String("zp"))
                field(&d, "Edit4")->setText(QStringLiteral("2"));
            click(&d, "BitBtn1");
            return int(QDialog::Rejected);
        });
        on(f.picker, [&](QDialog &d) {
            Dataset &q = *static_cast<Picker &>(d).dataset();
            EXPECT_EQ(q.recordCount(), 0);
            click(&d, "xin");
            EXPECT_EQ(q.recordCount(), 1);
            click(&d, "xuan");
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(f.pick(&opener, f.targets.begin().key()));
        EXPECT_TRUE(opener.filled().join(u'|').contains(QStringLiteral("新人"))) << s(opener.filled().join(u'|'));
    }
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
}

TEST_F(PartnerPickersTest, TheGiftPickerGivesTheExchangeItsLookUpBackHoweverItCloses)
{
    for (bool choose : {true, false}) {
        Opener opener;
        on("TFzp2", [&](QDialog &d) {
            if (choose)
                click(&d, "xin"), click(&d, "xuan"); // nothing to choose: stays open
            click(&d, "guan");
            return int(QDialog::Rejected);
        });
        on("TFtjzp1", [](QDialog &) { return int(QDialog::Rejected); });
        EXPECT_FALSE(TFzp2::pick(&opener, QStringLiteral("tjdui")));
        EXPECT_EQ(s(opener.sao->text()), "sao");
    }
    // Another mark leaves the marker alone.
    Opener opener;
    on("TFzp2", [](QDialog &) { return int(QDialog::Rejected); });
    TFzp2::pick(&opener, QStringLiteral("other"));
    EXPECT_EQ(s(opener.sao->text()), "xuan");
}

} // namespace
} // namespace partners

TEST(PartnerPickerForms, EverySearchFieldSaysWhatItSearches)
{
    for (const PickerForm &f : {TFyg2::form(), TFghs2::form(), TFzp2::form()}) {
        SCOPED_TRACE(f.objectName.toStdString());
        for (const PickerSearch &s : f.searches) {
            const QString label = s.label.trimmed(); // (indented with full-width spaces)
            EXPECT_TRUE(label.startsWith(QStringLiteral("按"))) << label.toStdString();
            EXPECT_TRUE(label.endsWith(QStringLiteral("查询"))) << label.toStdString();
            // No word said twice ("按厂商名称名称").
            const QString words = label.mid(1, label.size() - 3);
            EXPECT_NE(words.left(words.size() / 2), words.mid(words.size() / 2)) << label.toStdString();
        }
    }
}
