#include "mdichildren.h"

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

} // namespace MdiChildren
