#pragma once

#include "datasetmodel.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSize>
#include <functional>

class Connection;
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
    // The query the grid shows and the choice reads.
    void setDataset(Dataset *dataset);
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

// Writes a chosen value into the control `name` of the opener's window: the
// opener itself when it has that name, or one of its controls (not one of a
// dialog it has opened meanwhile). A line edit or a hidden text takes the
// text; a drop-down shows it (an editable one as its text, another one by
// selecting the entry of that text). False when there is no such control or a
// drop-down has no such entry.
bool writeToOpener(QWidget *opener, const QString &name, const QString &text);

// A search field of a picker described by a table: its objectName, the label
// before it, the field it searches, and whether it searches for the field
// containing the text (literally: "%" and "_" are characters) or equal to it.
// An empty field adds no condition.
struct PickerSearch
{
    QString name = {};
    QString label = {};
    QString field = {};
    bool exact = false;
};

// A field of the chosen record and the opener's control it goes into.
struct PickerTarget
{
    QString field = {};
    QString control = {};
};

// A picker as data: what it reads, shows, searches and hands over.
struct PickerForm
{
    QString objectName; // "TFghs2"
    QString caption;    // "选择厂商资料"
    QString what;       // "厂商": "没有厂商可选择！"
    QString table;      // read by the picker's own query, in `id` order
    QStringList conditions; // fixed conditions on the table, without values ("shbj='未审核'")
    QList<GridColumn> columns;
    QList<PickerSearch> searches;
    QString returns; // the field handed to the opener's callback ("mc")
    // By the mark `xzbj`: the opener's controls the choice writes into. A
    // mark not listed writes nothing.
    QHash<QString, QList<PickerTarget>> targets;
    // "新增" (`xin`) between "选择" and "关闭" when set: adds a record (the
    // picker is the dialog's parent), then the picker searches again.
    std::function<void(QWidget *picker)> add;
    QSize size{860, 460};
    bool cream = true;
};

// The picker a PickerForm describes. Its search runs on a query of its own,
// so that it never moves the rows another window shows.
class TablePicker : public Picker
{
    Q_OBJECT
public:
    TablePicker(const PickerForm &form, Connection &connection, QWidget *opener);

    const PickerForm &form() const { return m_form; }
    QWidget *opener() const { return m_opener; }
    // A search field by its objectName.
    QLineEdit *searchEdit(const QString &name) const;

    // Runs the picker modally with the mark: the chosen record goes into the
    // opener's controls that the mark names, then its `returns` field to
    // `chosen` when given. True when a record was chosen.
    bool run(const QString &mark, const std::function<void(const QString &)> &chosen = {});

    // The search of the fields as they stand.
    void runSearch();

private:
    PickerForm m_form;
    QWidget *m_opener;
    Dataset *m_query;
    QList<QLineEdit *> m_edits;
};
