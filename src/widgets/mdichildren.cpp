#include "mdichildren.h"

#include "layoutstore.h"
#include "core/session.h"
#include "db/datamodule.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

namespace MdiChildren {

bool hasNaturalSize(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const QLayout *l = widget->layout(); l && l->sizeConstraint() == QLayout::SetFixedSize)
        return true;
    return widget->minimumSize() == widget->maximumSize();
}

void keepNaturalSize(QMdiSubWindow *frame)
{
    frame->setWindowFlags(frame->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The area maximizes a child that is activated while the one before was
    // maximized; a small window goes back to its own size at once.
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, frame,
                     [frame](Qt::WindowStates, Qt::WindowStates now) {
                         if (now & Qt::WindowMaximized) {
                             QPointer<QMdiSubWindow> f = frame;
                             QTimer::singleShot(0, frame, [f] {
                                 if (f && f->isMaximized())
                                     f->showNormal();
                             });
                         }
                     });
}

namespace {

// Keeps a frame's size in the layout store when it closes (not while it is
// maximized or minimized: then the size it had before stays).
class SizeKeeper : public QObject
{
public:
    SizeKeeper(QMdiSubWindow *frame, const QString &window) : QObject(frame), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *frame = qobject_cast<QMdiSubWindow *>(watched);
        if (frame && event->type() == QEvent::Close && DM1 && !m_window.isEmpty()
            && !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            LayoutStore::saveWindowSize(DM1->ADOC1, Session::current().operatorName(), m_window, frame->size());
        return false;
    }

private:
    QString m_window;
};

} // namespace

QSize rememberedSize(const QWidget *widget)
{
    if (!DM1 || !widget || widget->objectName().isEmpty())
        return {};
    return LayoutStore::windowSize(DM1->ADOC1, Session::current().operatorName(), widget->objectName());
}

void rememberSizeOnClose(QMdiSubWindow *frame, const QString &window)
{
    if (window.isEmpty())
        return;
    frame->installEventFilter(new SizeKeeper(frame, window));
}

} // namespace MdiChildren
