#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>

class MoneyEdit;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The common ground of the add/edit and query dialogs: a form of labelled
// fields, the buttons `BitBtn1` (save or query) and `BitBtn2` "关闭", Enter
// moving from field to field with Enter in the last field clicking `BitBtn1`,
// and Escape clicking `BitBtn2`. On showing, the first field has the focus.
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(QWidget *parent = nullptr);

    QPushButton *okButton() const { return m_ok; }
    QPushButton *closeButton() const { return m_close; }

    // Adds a labelled row to the form and the field to the Enter chain.
    template <class W>
    W *addField(const QString &label, W *field)
    {
        addRow(label, field);
        return field;
    }
    QLineEdit *addLineEdit(const QString &name, const QString &label);
    MoneyEdit *addMoneyEdit(const QString &name, const QString &label);
    // Adds a row whose widget is laid out by the caller (several fields on
    // one line); the fields still have to join the chain.
    void addRow(const QString &label, QWidget *widget, bool chain = true);
    QFormLayout *form() const { return m_form; }
    QHBoxLayout *buttonRow() const { return m_buttons; }

    // The Enter chain: the fields in the order Enter visits them.
    void addToChain(QWidget *field);
    void setChain(const QList<QWidget *> &fields);
    const QList<QWidget *> &chain() const { return m_chain; }
    // Enter in `field` runs `action` instead of moving on.
    void setEnterAction(QWidget *field, std::function<void()> action);
    // Moves the focus to the field after `field` in the chain; from the last
    // one it clicks `BitBtn1`.
    void enterFrom(QWidget *field);

    // A hidden text the dialog's opener sets (`ST1`, `sao`).
    QLabel *addMark(const QString &name, const QString &text = {});

    // The trimmed text of a line edit, combo box, label or spin box.
    static QString trimmed(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QFormLayout *m_form;
    QHBoxLayout *m_buttons;
    QPushButton *m_ok;
    QPushButton *m_close;
    QList<QWidget *> m_chain;
    QHash<QWidget *, std::function<void()>> m_enter;
};
