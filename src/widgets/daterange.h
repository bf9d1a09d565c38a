#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// The date range of a query dialog: the box `CheckBox1` "日期从" (unticked by
// default), the from-date `DateTimePicker1` (one month before today) and the
// to-date `DateTimePicker2` (today), both with calendar pop-ups. Closing the
// from-date's calendar moves the to-date up to it when it lies before it;
// closing the to-date's calendar moves the from-date down to it when it lies
// after it.
class DateRange : public QWidget
{
    Q_OBJECT
public:
    explicit DateRange(QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_check; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }

    // Back to the defaults: unticked, one month before today to today.
    void reset();

    bool isChecked() const;
    QDate from() const;
    QDate to() const;
    // The dates as stored: "yyyy-MM-dd".
    QString fromText() const;
    QString toText() const;

    // What closing each calendar does (also run by the pop-ups).
    void fromCalendarClosed();
    void toCalendarClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *m_check;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QWidget *m_fromPopup = nullptr;
    QWidget *m_toPopup = nullptr;
};
