#include "modal.h"

#include <QDialog>

namespace {
Modal::Handler handler;
}

void Modal::setHandler(Handler h)
{
    handler = std::move(h);
}

int Modal::exec(QDialog &dialog)
{
    if (handler) {
        // The dialog is shown as a real one would be, so that its showing
        // handlers run, then the handler drives it.
        dialog.setModal(true);
        // A dialog used before must not report its earlier answer.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        const int r = handler(dialog);
        if (dialog.isVisible())
            dialog.done(r);
        return dialog.result();
    }
    return dialog.exec();
}
