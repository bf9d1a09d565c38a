#pragma once

#include "widgets/picker.h"

class CategoryTree;
class QLineEdit;

// The goods picker "选择商品资料" of the purchase, stock movement and unit
// conversion dialogs. Like every picker it searches on a query of its own. The opener sets the mark `xzbj` (prepare()), which
// decides the columns shown and the opener's controls that receive the chosen
// goods (see targets()); the picker writes them and closes.
class TFsp2 : public Picker
{
    Q_OBJECT
public:
    // `opener` is the dialog that receives the choice.
    explicit TFsp2(QWidget *opener = nullptr);

    // Runs the picker modally for the opener with its mark ("tjcg", "tjrk",
    // "xgkc2").
    static void run(QWidget *opener, const QString &mark);

    // Sets the mark and the columns it shows.
    void prepare(const QString &mark);

    struct Target
    {
        QString field;   // of the goods row
        QString control; // of the opener
    };
    // What a mark's choice writes into the opener: "tjcg" category, code,
    // name, unit and purchase price; "tjrk" the same with the stock unit
    // price; "xgkc2" code, name and unit. Empty for any other mark.
    static QList<Target> targets(const QString &mark);

    CategoryTree *TreeView1;
    QLineEdit *Edit2; // 按商品名称查询
    QLineEdit *Edit3; // 按商品编码查询

protected:
    // However the picker closes, the openers that look goods up by code
    // ("tjcg", "xgkc2") get their look-up mark `sao` back.
    void done(int result) override;

private:
    QWidget *m_opener;
};

// The goods pickers' own query of the goods (none without a data module).
Dataset *ownGoodsQuery(QObject *owner);
// The search of both goods pickers on `q`: name and code contain what is
// typed.
void searchGoods(Dataset &q, const QString &name, const QString &code);
// The tree click of both goods pickers: empties both search fields, lists the
// category ("" for all) and puts the focus on the grid.
void pickGoodsCategory(Picker &picker, QLineEdit *byName, QLineEdit *byCode, const QString &category);
