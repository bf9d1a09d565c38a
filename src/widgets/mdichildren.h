#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

// One child window per class inside the main window: opening a window that is
// already open brings it to the front; otherwise it is created and shown. A
// child frees itself when closed.
namespace MdiChildren {

// The child-window area that holds `widget` as a child window, or nullptr
// when it stands alone.
inline QMdiArea *areaOf(QWidget *widget)
{
    auto *sub = widget ? qobject_cast<QMdiSubWindow *>(widget->parentWidget()) : nullptr;
    return sub ? sub->mdiArea() : nullptr;
}

// A small window (its size fixed by itself or its layout) opens at its
// natural size and is never maximized, also when the child beside it is.
bool hasNaturalSize(const QWidget *widget);
void keepNaturalSize(QMdiSubWindow *frame);

// The size the operator left the window at (by objectName), or an invalid
// size; and the filter that keeps the frame's size when it closes.
QSize rememberedSize(const QWidget *widget);
void rememberSizeOnClose(QMdiSubWindow *frame, const QString &window);

// The open child whose widget is a T, or nullptr.
template <class T>
T *find(QMdiArea *area)
{
    for (QMdiSubWindow *sub : area->subWindowList())
        if (T *w = qobject_cast<T *>(sub->widget()))
            return w;
    return nullptr;
}

// Activates the open T, or creates one with `create`, adds it to the area and
// shows it.
template <class T>
T *activateOrCreate(QMdiArea *area, const std::function<T *()> &create)
{
    if (T *w = find<T>(area)) {
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (sub) {
            if (sub->isMinimized())
                sub->showNormal();
            area->setActiveSubWindow(sub);
            if (hasNaturalSize(w) && sub->isMaximized())
                sub->showNormal();
        }
        return w;
    }
    T *w = create();
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const bool natural = hasNaturalSize(w);
    if (natural)
        keepNaturalSize(sub);
    // The frame takes the size the operator left it at, else the window's
    // own preferred size, within the area.
    QSize size = sub->sizeHint();
    if (!natural) {
        const QSize kept = rememberedSize(w);
        if (kept.isValid())
            size = kept;
        rememberSizeOnClose(sub, w->objectName());
    }
    const QSize room = area->viewport()->size();
    if (room.width() > 100 && room.height() > 100)
        size = size.boundedTo(room);
    sub->resize(size);
    w->show();
    area->setActiveSubWindow(sub);
    if (natural && sub->isMaximized())
        sub->showNormal();
    return w;
}

} // namespace MdiChildren
