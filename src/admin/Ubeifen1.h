#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

// The backup dialog: copies the shop's database to a backup file, by default
// "ZUD" + today + ".bak" in the folder "数据备份库". Also offered when the
// program is closed, with the connection already let go.
class TFbeifen1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFbeifen1(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;       // the full path of the backup file
    QToolButton *SpeedButton1 = nullptr; // browse
    QPushButton *BitBtn1 = nullptr;   // 备份
    QPushButton *BitBtn2 = nullptr;   // 取消

    // The save-file dialog: (start folder, proposed name) -> the chosen path
    // as the dialog confirmed it (".bak" given when no extension was typed,
    // an existing file's overwrite asked there), empty when cancelled. Tests
    // replace it.
    std::function<QString(const QString &folder, const QString &name)> chooseFile;

    void browse();
    void runBackup();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_folder;
    // The path the file dialog confirmed last (its overwrite asked there).
    QString m_confirmed;
};
