/*
 * Builds the navigation chart window: a banner picture above a diagram picture, with an invisible
 * clickable square over each icon and a clickable label under it. Both widgets of a spot emit the
 * window's chosen signal with that spot's menu item, so a click on either does the same thing.
 * Positions come from the static spots() table, given in diagram coordinates and shifted down by
 * the banner height. ChartLabel and ChartSpot report a click only when the left button is released
 * inside them.
 */
#include "Udaohang1.h"

#include "admin/Ustage.h"
#include "widgets/look.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor Purple(128, 0, 128);
// The diagram starts below this banner strip, and every spot position is offset by it.
const int BannerHeight = 70;
const int IconSize = 60;

} // namespace

ChartLabel::ChartLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
}

void ChartLabel::enterEvent(QEnterEvent *event)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Purple);
    setPalette(p);
    QLabel::enterEvent(event);
}

void ChartLabel::leaveEvent(QEvent *event)
{
    QPalette p = palette();
    // Goes back to the parent's text colour, not to one saved on enter, so the label relies on
    // having a parent.
    p.setColor(QPalette::WindowText, parentWidget()->palette().color(QPalette::WindowText));
    setPalette(p);
    QLabel::leaveEvent(event);
}

void ChartLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Pressing inside and releasing outside cancels the click, as it does on a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

ChartSpot::ChartSpot(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // It is the same size as the icon it covers, so the whole icon is clickable. It draws nothing
    // of its own.
    setFixedSize(IconSize, IconSize);
}

void ChartSpot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

const std::vector<TFdaohang1::Spot> &TFdaohang1::spots()
{
    // The fields follow Spot's order: label object name, shown text, area object name, menu item,
    // icon corner. The list is built once, on the first call.
    static const std::vector<Spot> list{
        {"cg", "采购商品", "cg2", "N301", {60, 70}},
        {"xs", "会员消费", "xs2", "N302", {325, 250}},
        {"kc", "商品类库存", "kc2", "N407", {325, 70}},
        {"hy", "会员资料", "hy2", "N203", {590, 250}},
        {"dui", "兑换积分", "dui2", "N306", {590, 70}},
    };
    return list;
}

TFdaohang1::TFdaohang1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFdaohang1"));
    setWindowTitle(QStringLiteral("业务导航图"));
    // Only pictures and links: open while the data is replaced.
    setProperty(Stage::HoldsNoData, true);
    setFixedSize(710, 468);
    Look::cream(this);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setGeometry(0, 0, 710, BannerHeight);
    banner->setScaledContents(true);
    banner->setPixmap(QPixmap(QStringLiteral(":/images/banner.jpg")));

    auto *diagram = new QLabel(this);
    diagram->setObjectName(QStringLiteral("Image2"));
    // Fills the rest of the fixed 468-pixel height, which is 398 pixels.
    diagram->setGeometry(0, BannerHeight, 710, 468 - BannerHeight);
    diagram->setScaledContents(true);
    diagram->setPixmap(QPixmap(QStringLiteral(":/images/diagram.jpg")));

    QFont labelFont = font();
    labelFont.setPixelSize(14);
    labelFont.setBold(true);
    for (const Spot &s : spots()) {
        const QString item = QString::fromLatin1(s.item);
        // Shifts the spot below the banner: "xs" at (325, 250) lands at (325, 320) in the window.
        const QPoint icon = s.icon + QPoint(0, BannerHeight);

        auto *area = new ChartSpot(this);
        area->setObjectName(QString::fromLatin1(s.area));
        area->move(icon);
        // `item` is captured by value, so each lambda keeps its own spot's menu item.
        connect(area, &ChartSpot::clicked, this, [this, item] { emit chosen(item); });

        auto *label = new ChartLabel(QString::fromUtf8(s.text), this);
        label->setObjectName(QString::fromLatin1(s.label));
        label->setFont(labelFont);
        // Centres a 100-pixel label 4 pixels under its icon. For "cg", with the icon at (60, 140),
        // that gives x = 60 + 30 − 50 = 40 and y = 140 + 60 + 4 = 204.
        label->setGeometry(icon.x() + IconSize / 2 - 50, icon.y() + IconSize + 4, 100, 22);
        connect(label, &ChartLabel::clicked, this, [this, item] { emit chosen(item); });
    }
}
