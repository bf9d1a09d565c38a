/*
 * Picker is a dialog showing a dataset in a grid, with an optional side widget and a bar of search
 * fields and buttons. Every text change in a field and every showing calls the installed search
 * function. choose() hands the current row to the chosen callback and accepts when closing is set.
 * TablePicker builds itself from a PickerForm. Its search composes a SELECT with bound parameters
 * from the non-empty fields, and run() shows it through Modal, copying the chosen row's fields
 * into named controls of the opener.
 */
#include "picker.h"

#include "datagrid.h"
#include "db/dataset.h"
#include "look.h"
#include "modal.h"
#include "msg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

Picker::Picker(Dataset *dataset, const QString &what, QWidget *parent)
    : QDialog(parent), m_ds(dataset), m_what(what), m_grid(new DataGrid(dataset, this)), m_mark(new QLabel(this)),
      m_split(new QSplitter(this)), m_bar(new QHBoxLayout)
{
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_mark->setObjectName(QStringLiteral("xzbj"));
    // The mark label is never shown. It only holds the text that setMark() stores and mark()
    // returns.
    m_mark->hide();

    auto *cha = new QPushButton(QStringLiteral("查询"), this);
    cha->setObjectName(QStringLiteral("cha"));
    cha->setAutoDefault(false);
    // The query button stays hidden but keeps its connection, so a click() from code still runs
    // the search.
    cha->hide();
    connect(cha, &QPushButton::clicked, this, &Picker::search);

    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_grid);
    // Search fields, then a gap, then the buttons.
    m_bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_split, 1);
    layout->addLayout(m_bar);

    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] { choose(); });
    connect(m_grid, &DataGrid::enterPressed, this, [this] { choose(); });
}

void Picker::setDataset(Dataset *dataset)
{
    m_ds = dataset;
    m_grid->setDataset(dataset);
}

void Picker::setMark(const QString &mark)
{
    m_mark->setText(mark);
}

QString Picker::mark() const
{
    return m_mark->text();
}

void Picker::setSideWidget(QWidget *widget)
{
    m_split->insertWidget(0, widget);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // The stretch factors let only the grid grow when the dialog is resized. The 160/600 split is
    // just the starting share.
    m_split->setSizes({160, 600});
}

QLineEdit *Picker::addSearchField(const QString &name, const QString &label)
{
    auto *l = new QLabel(label, this);
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMinimumWidth(120);
    // m_barFields counts the widgets inserted so far. Each field adds two, so the third field's
    // label lands at index 4, still before the stretch.
    m_bar->insertWidget(m_barFields++, l);
    m_bar->insertWidget(m_barFields++, e, 1);
    l->setBuddy(e);
    m_fields.append(e);
    e->installEventFilter(this);
    // The search re-runs on every change of the text, not only when the operator confirms.
    connect(e, &QLineEdit::textChanged, this, &Picker::search);
    return e;
}

QPushButton *Picker::addButton(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // No button takes Return. Return in a field is handled by eventFilter, and keyPressEvent
    // swallows it elsewhere.
    b->setDefault(false);
    m_bar->addWidget(b);
    return b;
}

QPushButton *Picker::addChooseButton()
{
    QPushButton *b = addButton(QStringLiteral("xuan"), QStringLiteral("选择"));
    connect(b, &QPushButton::clicked, this, [this] { choose(); });
    return b;
}

QPushButton *Picker::addCloseButton()
{
    QPushButton *b = addButton(QStringLiteral("guan"), QStringLiteral("关闭"));
    connect(b, &QPushButton::clicked, this, &QDialog::reject);
    return b;
}

void Picker::search()
{
    if (m_search)
        m_search();
}

bool Picker::choose()
{
    // A dataset closed with a recorded error is a failed read. It is reported as such so that it
    // is not taken for an empty list.
    if (m_ds && !m_ds->isOpen() && m_ds->lastErrorKind() != Connection::Error::None) {
        Look::reportReadFailure(this, *m_ds);
        return false;
    }
    // This check covers the other cases: no dataset, a dataset closed without an error, no rows,
    // or no current row.
    if (!m_ds || !m_ds->isOpen() || m_ds->isEmpty() || m_ds->current() < 0) {
        Msg::warn(this, QStringLiteral("没有") + m_what + QStringLiteral("可选择！"));
        return false;
    }
    if (m_chosen)
        m_chosen(*m_ds);
    // Without m_closes the callback still runs but the dialog stays open for further choices.
    if (m_closes)
        accept();
    return true;
}

bool Picker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const qsizetype i = m_fields.indexOf(qobject_cast<QLineEdit *>(watched));
        if (i >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // With fields A and B, Return in A moves focus to B, and Return in B chooses.
            // Returning true keeps the key from the edit.
            if (i + 1 < m_fields.size())
                m_fields[i + 1]->setFocus(Qt::TabFocusReason);
            else
                choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Picker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the close button, when there is one, runs whatever is connected to it instead
        // of only rejecting.
        if (auto *guan = findChild<QPushButton *>(QStringLiteral("guan")))
            guan->click();
        else
            reject();
        event->accept();
        return;
    }
    // Return and Enter are swallowed here so that QDialog's own Return handling never runs.
    // Choosing goes through the grid's enterPressed or the field filter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Picker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    {
        // One search after the fields are emptied, not one per field.
        const QSignalBlocker block(this);
        for (QLineEdit *e : std::as_const(m_fields)) {
            // Blocking each edit's textChanged keeps clear() from starting one search per field.
            // The single search follows.
            const QSignalBlocker b(e);
            e->clear();
        }
    }
    search();
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus(Qt::OtherFocusReason);
    else
        m_grid->setFocus(Qt::OtherFocusReason);
}

bool writeToOpener(QWidget *opener, const QString &name, const QString &text)
{
    // A null opener or an empty name writes nothing and returns false.
    if (!opener || name.isEmpty())
        return false;
    QList<QWidget *> candidates;
    if (opener->objectName() == name)
        candidates << opener;
    candidates << opener->findChildren<QWidget *>(name);
    for (QWidget *w : std::as_const(candidates)) {
        // findChildren also finds widgets inside other top-level windows parented to the opener,
        // and those are skipped. The first candidate of a handled type settles the result, while
        // other types are passed over.
        if (w->window() != opener->window())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(text);
            return true;
        }
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (c->isEditable()) {
                c->setEditText(text);
                return true;
            }
            // A non-editable combo can only select an item that already exists. Text not in its
            // list returns false and leaves the combo unchanged.
            const int at = c->findText(text);
            if (at >= 0)
                c->setCurrentIndex(at);
            return at >= 0;
        }
        if (auto *l = qobject_cast<QLabel *>(w)) {
            l->setText(text);
            return true;
        }
    }
    return false;
}

TablePicker::TablePicker(const PickerForm &form, Connection &connection, QWidget *opener)
    : Picker(nullptr, form.what, opener), m_form(form), m_opener(opener),
      m_query(new Dataset(connection, form.table, this))
{
    setObjectName(form.objectName);
    setWindowTitle(form.caption);
    if (form.cream)
        Look::cream(this);
    resize(form.size);
    setDataset(m_query);
    grid()->setColumns(form.columns);
    for (const PickerSearch &s : form.searches)
        m_edits << addSearchField(s.name, s.label);
    addChooseButton();
    if (form.add) {
        connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this, [this] {
            m_form.add(this);
            // The search runs again after adding, so a new row can appear in the list.
            search();
        });
    }
    addCloseButton();
    setSearch([this] { runSearch(); });
}

QLineEdit *TablePicker::searchEdit(const QString &name) const
{
    for (QLineEdit *e : m_edits)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

void TablePicker::runSearch()
{
    // With table t, condition "a=1" and a non-exact field f holding "x", the lines are "SELECT *
    // FROM t", "where a=1" and "and f like :p0 escape '\\'", with :p0 bound to
    // containsPattern("x").
    QStringList lines{QStringLiteral("SELECT * FROM ") + m_form.table};
    Bindings bindings;
    QString joiner = QStringLiteral("where ");
    for (const QString &condition : std::as_const(m_form.conditions)) {
        lines << joiner + condition;
        joiner = QStringLiteral("and ");
    }
    for (int i = 0; i < m_form.searches.size(); ++i) {
        const PickerSearch &s = m_form.searches[i];
        // m_edits[i] belongs to searches[i] because the constructor added one edit per search in
        // order. An empty field is skipped, but the indices of later fields keep their position:
        // :p1 can stand alone.
        const QString text = m_edits[i]->text().trimmed();
        if (text.isEmpty())
            continue;
        const QString param = QStringLiteral(":p%1").arg(i);
        if (s.exact) {
            lines << joiner + s.field + QStringLiteral(" = ") + param;
            bindings.emplace_back(param, text);
        } else {
            lines << joiner + s.field + QStringLiteral(" like ") + param + QStringLiteral(" escape '\\'");
            bindings.emplace_back(param, containsPattern(text));
        }
        joiner = QStringLiteral("and ");
    }
    lines << QStringLiteral("order by id");
    Dataset &q = *m_query;
    q.freeze();
    q.close();
    q.setStatement(lines, bindings);
    q.open();
    q.thaw();
}

bool TablePicker::run(const QString &mark, const std::function<void(const QString &)> &chosen)
{
    setMark(mark);
    bool picked = false;
    // The callback captures `picked` and `chosen` by reference. It is removed right after exec
    // returns, so it never outlives them.
    setOnChosen([&](Dataset &q) {
        // A mark with no targets in the form gives an empty list, so nothing is written to the
        // opener.
        for (const PickerTarget &t : m_form.targets.value(mark))
            writeToOpener(m_opener, t.control, q.text(t.field));
        if (chosen)
            chosen(q.text(m_form.returns));
        picked = true;
    });
    Modal::exec(*this);
    setOnChosen({});
    // This is true only when choose() reached the callback. Closing the dialog without choosing
    // returns false.
    return picked;
}
