#include "kitfixture.h"
#include "widgets/modal.h"

#include <QDialog>

namespace {

TEST(ModalTest, AReusedDialogDoesNotReportItsEarlierAnswer)
{
    ensureApplication();
    QDialog d;
    Modal::setHandler([](QDialog &dlg) {
        dlg.accept();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(Modal::exec(d), QDialog::Accepted);
    // Closed by hiding, as a window's own close does: no answer given.
    Modal::setHandler([](QDialog &dlg) {
        dlg.hide();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Modal::exec(d), QDialog::Rejected);
    // Left open: the handler's value closes it.
    Modal::setHandler([](QDialog &) { return int(QDialog::Accepted); });
    EXPECT_EQ(Modal::exec(d), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    Modal::setHandler({});
}

} // namespace
