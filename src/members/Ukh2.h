#pragma once

#include "widgets/picker.h"

#include <QHash>
#include <functional>

// The member picker "选择会员资料": the consumption bill, the top-up, the
// points exchange and the receivable entry choose their member with it. The
// chosen card number goes into the opener's card-number control named by the
// mark `xzbj`; the opener's own change handler then loads the member.
class TFkh2 : public Picker
{
    Q_OBJECT
public:
    explicit TFkh2(QWidget *parent = nullptr);

    // The opener's control that receives the card number `bm`, by the mark
    // ("tjxs" -> "hybm"); "" for a mark no opener uses.
    static QString targetControl(const QString &mark);
    static const QHash<QString, QString> &targets();

    // Opens the picker for `opener` with the mark: the chosen member's `bm`
    // goes into the opener's control that the mark names, then to `chosen`
    // when given. True when a member was chosen. A blocked member can be
    // chosen.
    static bool pick(QWidget *opener, const QString &mark, std::function<void(const QString &bm)> chosen = {});

    QLineEdit *Edit1; // by card number
    QLineEdit *Edit2; // by name

    void runSearch();  // cha
    void addMember();  // xin: the member dialog without a starting level

protected:
    void showEvent(QShowEvent *event) override;
};
