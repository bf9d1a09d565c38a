#pragma once

#include "widgets/editdialog.h"
#include "widgets/picker.h"

class QAction;
class QLineEdit;

// What tells the category list from the unit list: their table, texts and
// the one entry that may be neither changed nor deleted.
struct LookupKind
{
    QString table;        // "lb"
    QString what;         // "类别" in the messages
    QString caption;      // "商品类别设置"
    QString columnTitle;  // "类别"
    QString fieldLabel;   // the dialog's label: "类别"
    QString addCaption;   // "新增商品类别"
    QString editCaption;  // "修改商品类别"
    QString builtIn;      // "服务类"; empty when every entry may change
    bool titleSort = false;
};

class LookupDialog;

// The small lists of categories and units: a grid of the entries, "新增",
// "删除", "关闭", "选择" and a pop-up menu with "修改" and "删除". "选择" hands
// the current entry to write(), then the window closes.
class LookupWindow : public Picker
{
    Q_OBJECT
public:
    LookupWindow(const LookupKind &kind, QWidget *opener);

    const LookupKind &kind() const { return m_kind; }
    QAction *editAction() const { return m_edit; }
    QAction *deleteAction() const { return m_delete; }

    // Opens the whole list in `id` order.
    void openList();
    void addEntry();    // xin
    void editEntry();   // pop-up "修改"
    void deleteEntry(); // chu, pop-up "删除"

protected:
    // Hands the chosen entry to the opener.
    virtual void write(const QString &value) = 0;
    // The add/edit dialog of this list (TFtjlb1, TFtjdw1).
    virtual LookupDialog *newDialog() = 0;

private:
    LookupKind m_kind;
    QAction *m_edit;
    QAction *m_delete;
};

// The add/edit dialog of a category or unit: one field `Edit1`. Added
// entries must be new; the dialog stays open for the next one.
class LookupDialog : public EditDialog
{
    Q_OBJECT
public:
    LookupDialog(const LookupKind &kind, QWidget *parent);

    QLineEdit *Edit1;

    void prepareAdd();
    void prepareEdit();

protected:
    void save() override;

private:
    LookupKind m_kind;
};
