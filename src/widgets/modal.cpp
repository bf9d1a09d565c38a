#include "modal.h"

#include <QCoreApplication>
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
        // What the showing queued for the modal loop runs as the loop starts;
        // a dialog that closed itself there is not driven.
        QCoreApplication::sendPostedEvents(&dialog, QEvent::MetaCall);
        if (!dialog.isVisible())
            return dialog.result();
        const int r = handler(dialog);
        if (dialog.isVisible())
            dialog.done(r);
        return dialog.result();
    }
    return dialog.exec();
}
