#pragma once

#include <QFont>

// The fonts of the program. They are asked for by name: the default fallback
// on Linux draws Chinese with Japanese glyph shapes.
namespace Fonts {

inline const QString Sans = QStringLiteral("Noto Sans CJK SC");
// Stands in for 宋体 on printed forms.
inline const QString Serif = QStringLiteral("Noto Serif CJK SC");

// The windows' font: Noto Sans CJK SC, 9 points unless told otherwise.
QFont ui(qreal pointSize = 9);
// The serif font of printed forms.
QFont print(qreal pointSize = 9, bool bold = false);
// Sets the windows' font as the application's font.
void applyApplicationFont(qreal pointSize = 9);

} // namespace Fonts
