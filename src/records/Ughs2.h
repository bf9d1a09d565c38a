#pragma once

#include "widgets/picker.h"

#include <QHash>
#include <functional>

// The supplier picker "选择厂商资料": purchase entry, payable entry and the
// replenishment dialog choose their supplier with it.
class TFghs2 : public Picker
{
    Q_OBJECT
public:
    explicit TFghs2(QWidget *parent = nullptr);

    // The opener's control that receives the chosen name `mc`, by the mark
    // `xzbj` ("tjcg" -> "Edit1"); "" for a mark no opener uses.
    static QString targetControl(const QString &mark);
    static const QHash<QString, QString> &targets();

    // Opens the picker for `opener` with the mark: the chosen supplier's name
    // goes into the opener's control that the mark names, then to `chosen`
    // when given. True when a supplier was chosen.
    static bool pick(QWidget *opener, const QString &mark, std::function<void(const QString &mc)> chosen = {});

    QLineEdit *Edit1; // by name
    QLineEdit *Edit2; // by address

    void runSearch();   // cha
    void addSupplier(); // xin

protected:
    void showEvent(QShowEvent *event) override;
};
