#include "fonts.h"

#include <QApplication>

namespace {

QFont named(const QString &family, qreal pointSize)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    // Latin text in the same face; no fallback to another CJK face.
    f.setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
    return f;
}

} // namespace

QFont Fonts::ui(qreal pointSize)
{
    return named(Sans, pointSize);
}

QFont Fonts::print(qreal pointSize, bool bold)
{
    QFont f = named(Serif, pointSize);
    f.setBold(bold);
    return f;
}

void Fonts::applyApplicationFont(qreal pointSize)
{
    QApplication::setFont(ui(pointSize));
}
