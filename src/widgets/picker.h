#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class DataGrid;
class Dataset;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

// The modal chooser of a record: a grid on a shared query, below it search
// fields that re-run the search at every keystroke and the buttons, and the
// hidden mark `xzbj` naming the opener. "选择" (`xuan`), a double click or Enter in the grid, or Enter in the
// last search field choose the current row: the opener's callback receives the
// dataset standing on it and the picker closes. With no rows the picker says
// "没有" + what + "可选择！" and stays open.
class Picker : public QDialog
{
    Q_OBJECT
public:
    using Chosen = std::function<void(Dataset &)>;
    using Search = std::function<void()>;

    // `what` names the records in the messages ("会员").
    Picker(Dataset *dataset, const QString &what, QWidget *parent = nullptr);

    Dataset *dataset() const { return m_ds; }
    DataGrid *grid() const { return m_grid; }

    void setMark(const QString &mark);
    QString mark() const;
    QLabel *markLabel() const { return m_mark; }

    // The opener's receiver of the choice.
    void setOnChosen(Chosen chosen) { m_chosen = std::move(chosen); }
    // The statement run on showing and at every change of a search field.
    void setSearch(Search search) { m_search = std::move(search); }

    // A widget left of the grid (the category tree).
    void setSideWidget(QWidget *widget);
    // Whether a choice closes the picker (on by default; off for the picker
    // that stays open beside the bill and adds a line per choice).
    void setClosesOnChoice(bool on) { m_closes = on; }

    // A search field with a label before it (`Edit1`, "按会员卡号查询").
    QLineEdit *addSearchField(const QString &name, const QString &label);
    QLineEdit *searchField(int i) const { return m_fields.value(i); }

    // Buttons in the order added. chooseButton and closeButton add `xuan`
    // "选择" and `guan` "关闭" with their behaviour.
    QPushButton *addButton(const QString &name, const QString &caption);
    QPushButton *addChooseButton();
    QPushButton *addCloseButton();

    // Runs the search (the hidden `cha`).
    void search();
    // Chooses the current row; false (after the message) when there is none.
    bool choose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Dataset *m_ds;
    QString m_what;
    DataGrid *m_grid;
    QLabel *m_mark;
    QSplitter *m_split;
    QHBoxLayout *m_bar;
    int m_barFields = 0;
    bool m_closes = true;
    QList<QLineEdit *> m_fields;
    Chosen m_chosen;
    Search m_search;
};
