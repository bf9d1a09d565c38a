#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// "人民币大小写转换": the amount typed in `Edit1` in Chinese capitals in `Edit2`,
// following the typing.
class TFntoc1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFntoc1(QWidget *parent = nullptr);
    ~TFntoc1() override;

public slots:
    void convert(); // BitBtn1 "转换"

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rewriteAmount();
    void closeWindow();

    QLineEdit *m_edit1;
    QLineEdit *m_edit2;
    QPushButton *m_convert;
    QPushButton *m_cancel;
};

// The open converter window, or nullptr.
extern TFntoc1 *Fntoc1;
