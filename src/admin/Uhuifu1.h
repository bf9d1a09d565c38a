#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class TDM1;
class QPushButton;
class QToolButton;

// The restore dialog: puts a backup file in the place of the shop's
// database, once the file proved to be a sound backup of this program; the
// database it replaces is kept in "数据备份库".
class TFhuifu1 : public QDialog
{
    Q_OBJECT
public:
    // Works on the database of `dm`, the program's DM1 by default. At
    // start-up that is a data module whose database failed to open.
    explicit TFhuifu1(QWidget *parent = nullptr, TDM1 *dm = nullptr);

    QLineEdit *Edit1 = nullptr;          // the backup to restore
    QToolButton *SpeedButton1 = nullptr; // browse
    QPushButton *BitBtn1 = nullptr;      // 恢复
    QPushButton *BitBtn2 = nullptr;      // 取消

    // The open-file dialog: start folder -> the chosen path, empty when
    // cancelled. Tests replace it.
    std::function<QString(const QString &folder)> chooseFile;

    void browse();
    void runRestore();

    // At start-up, before the login (a damaged file): there is no operator
    // and no main window to check, only other programs on the file.
    void setBeforeLogin(bool before) { m_beforeLogin = before; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDM1 *m_dm = nullptr;
    QString m_folder;
    bool m_beforeLogin = false;
};
