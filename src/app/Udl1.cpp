/*
 * Runs the login dialog on the data module's shared operator query AQyhsz1. Each time the window
 * is shown, the password is cleared and the name list is read again. If the list cannot be read,
 * the failure is reported and the dialog rejects itself once its loop runs. logIn reopens the same
 * query on the chosen operator's row and checks the typed password. It then reads the permission
 * groups on a separate Dataset over DM1's connection, starts the Session with them and accepts.
 * The close box is ignored, and Enter in the name list moves on to the password.
 */
#include "Udl1.h"

#include "app/appqueries.h"
#include "core/password.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "widgets/look.h"
#include "widgets/msg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFdl1::TFdl1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdl1"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/app.png")));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Not editable, so only listed names can be chosen. Its key presses pass through eventFilter
    // first.
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(200);
    ComboBox1->installEventFilter(this);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    // Enter in the password field logs in, as the 确定 button does.
    connect(Edit1, &QLineEdit::returnPressed, this, &TFdl1::logIn);

    SpeedButton1 = new QPushButton(QStringLiteral("确定"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) {
        // With autoDefault off, neither button becomes the dialog's default, so Enter is left to
        // returnPressed and the event filter.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(SpeedButton1, &QPushButton::clicked, this, &TFdl1::logIn);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);

    auto *title = new QLabel(QStringLiteral("Darudov软件__美容美发版"), this);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名称"), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户密码"), this), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

bool TFdl1::fillNames()
{
    // With no data module there is nothing to read, and the caller treats this as a read failure.
    if (!DM1)
        return false;
    Dataset &q = DM1->AQyhsz1;
    // logIn leaves this query on one operator's row, so it is closed and set back to the full name
    // list on each showing.
    q.close();
    q.setStatement(AppQueries::operatorNames().lines);
    if (!q.open())
        return false;
    ComboBox1->clear();
    for (q.first(); !q.eof(); q.next())
        ComboBox1->addItem(q.text(QStringLiteral("yhmc")));
    // No name is preselected, and logIn refuses an empty choice.
    ComboBox1->setCurrentIndex(-1);
    return true;
}

void TFdl1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Cleared on every showing, so a password typed earlier never remains.
    Edit1->clear();
    ComboBox1->setFocus();
    // Without the operator list nobody can log in: the program ends, saying
    // why. The window closes once its modal loop runs (closed while being
    // shown, it would leave that loop waiting with nothing on the screen).
    if (!fillNames()) {
        if (DM1)
            Look::reportReadFailure(this, DM1->AQyhsz1);
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void TFdl1::logIn()
{
    const QString name = ComboBox1->currentText();
    if (name.trimmed().isEmpty()) {
        Msg::info(this, QStringLiteral("请选择用户名称！"));
        ComboBox1->setFocus();
        return;
    }
    Dataset &q = DM1->AQyhsz1;
    // Closing first lets this name's statement and binding replace the list statement.
    q.close();
    const auto named = AppQueries::operatorNamed(name);
    q.setStatement(named.lines, named.bindings);
    if (!q.open()) {
        Look::reportReadFailure(this, q);
        return;
    }
    // An empty result means that no row now matches this name.
    if (q.isEmpty()) {
        Msg::info(this, QStringLiteral("该用户不存在！"));
        return;
    }
    // Checks against the yhmm value of the one row the query is on.
    if (!Password::verify(Edit1->text(), q.text(QStringLiteral("yhmm")))) {
        Msg::info(this, QStringLiteral("用户密码不正确！"));
        return;
    }
    // The operator's permission groups, read on a statement of their own.
    Dataset groups(DM1->ADOC1, QStringLiteral("quanxian"));
    const auto granted = AppQueries::permissionGroupsOf(name);
    // setStatement can itself fail here. Either failure is reported and login stops before any
    // session is started.
    if (!groups.setStatement(granted.lines, granted.bindings) || !groups.open()) {
        Look::reportReadFailure(this, groups);
        return;
    }
    QStringList permissions;
    // Each row gives one group name from qx. With no rows the list is empty and the session still
    // starts.
    for (groups.first(); !groups.eof(); groups.next())
        permissions << groups.text(QStringLiteral("qx"));
    // The session begins only after every check and read has passed, and accept then ends the
    // dialog's loop.
    Session::current().start(name, permissions);
    accept();
}

void TFdl1::closeEvent(QCloseEvent *event)
{
    // The window closes through its buttons only (Alt+F4 does nothing).
    event->ignore();
}

bool TFdl1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Enter keys, main and keypad, move focus to the password and are consumed. Other
        // keys pass through unchanged.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
