/*
 * Shows a laid-out report, maximised and modal, in Qt's print preview dialog, whose paintRequested
 * signal prints the report with printOn onto the printer the dialog supplies.
 */
#include "reportpreview.h"

#include "widgets/modal.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Rpt {

void standardPreview(const Rendered &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    // With printerPaper set, the printer's own page layout stays in place of the report's.
    if (!report.printerPaper)
        printer.setPageLayout(report.layout);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("StandardPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    dialog.setWindowState(Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *target) { printOn(report, *target); });
    Modal::exec(dialog);
}

} // namespace Rpt
