#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The batch import dialog: a template to copy, a source file to choose, and
// "导入" loading the file into the table named by the hidden mark `ST`.
class TFdr1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFdr1(QWidget *parent = nullptr);

    // Prepares the dialog for a table mark ("ghs", "kh", "sp", "zp"): caption,
    // `ST` and the template path in `Edit1`. `refresh` is called after every
    // import, whatever its outcome, once the table's shared query shows all
    // rows again.
    void prepare(const QString &mark, std::function<void()> refresh);

    // The opener's "导入": prepares, runs and destroys the dialog.
    static void run(QWidget *opener, const QString &mark, std::function<void()> refresh);

    // Test seam for the open-file dialog: gets the parent, caption and filter
    // and returns the chosen path (empty when cancelled). An empty function
    // restores the real dialog.
    using FileChooser = std::function<QString(QWidget *, const QString &caption, const QString &filter)>;
    static void setFileChooser(FileChooser chooser);

public slots:
    void openTemplate();   // SpeedButton1 "打开模版"
    void chooseFile();     // SpeedButton2 "选择文件"
    void importFile();     // BitBtn1 "导入"

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshOpener();

    QLineEdit *m_edit1;
    QLineEdit *m_edit2;
    QToolButton *m_speed1;
    QToolButton *m_speed2;
    QLabel *m_st;
    QPushButton *m_import;
    QPushButton *m_cancel;
    std::function<void()> m_refresh;
};
