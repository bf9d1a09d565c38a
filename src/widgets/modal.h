#pragma once

#include <functional>

class QDialog;

// Every modal dialog of the program runs through here, so that a test can
// receive the prepared dialog, fill its fields and press its buttons without
// an event loop.
namespace Modal {

// Test seam: while a handler is installed it gets each dialog (shown, but
// without an event loop) and drives it. When the handler returns, a dialog
// that did not close itself is closed with the handler's return value. Nested
// dialogs reach the same handler in turn; it tells them apart by objectName.
using Handler = std::function<int(QDialog &)>;
void setHandler(Handler handler);

// Shows the dialog modally; returns its result (QDialog::Accepted ...).
int exec(QDialog &dialog);

} // namespace Modal
