#pragma once

#include "reports/reportengine.h"

class QWidget;

namespace Rpt {

// The engine's own standard preview window (Qt's print preview dialog), shown
// modally; printing from it goes to the printer chosen in its print dialog.
void standardPreview(const Rendered &report, QWidget *parent);

} // namespace Rpt
