#pragma once

#include <QLabel>
#include <QWidget>

// A text on the navigation chart that can be clicked; it turns purple while
// the mouse is over it.
class ChartLabel : public QLabel
{
    Q_OBJECT
public:
    ChartLabel(const QString &text, QWidget *parent);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// An invisible clickable square over one of the chart's icons.
class ChartSpot : public QWidget
{
    Q_OBJECT
public:
    explicit ChartSpot(QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The navigation chart: a diagram of the day's work whose labels and icons
// choose the main window's menu items, so they obey the same permissions.
class TFdaohang1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFdaohang1(QWidget *parent = nullptr);

    // Where each spot sits on the diagram and which menu item it chooses.
    struct Spot
    {
        const char *label;
        const char *text;
        const char *area;
        const char *item;
        QPoint icon; // top-left corner of the 60 by 60 icon, in diagram coordinates
    };
    static const std::vector<Spot> &spots();

signals:
    // A spot was clicked: the menu item to choose.
    void chosen(const QString &item);
};
