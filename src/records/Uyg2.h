#pragma once

#include "widgets/picker.h"

#include <QHash>
#include <functional>

// The employee picker "选择员工资料": the business dialogs choose their
// handler (or the bill its salesperson) with it.
class TFyg2 : public Picker
{
    Q_OBJECT
public:
    explicit TFyg2(QWidget *parent = nullptr);

    // The opener's control that receives the chosen name, by the mark `xzbj`
    // ("tjxs" -> "jsr"); "" for a mark no opener uses.
    static QString targetControl(const QString &mark);
    static const QHash<QString, QString> &targets();

    // Opens the picker for `opener` with the mark: the chosen employee's name
    // `xm` goes into the opener's control that the mark names, then to
    // `chosen` when given. True when an employee was chosen.
    static bool pick(QWidget *opener, const QString &mark, std::function<void(const QString &xm)> chosen = {});

    QLineEdit *Edit1; // by name
    QLineEdit *Edit2; // by department

    void runSearch(); // cha
    void addEmployee(); // xin

protected:
    void showEvent(QShowEvent *event) override;
};
