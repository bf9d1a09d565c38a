#pragma once

// Qt's own texts (file dialogs, standard buttons, the print dialog) in
// simplified Chinese, from the translations installed with Qt. False when
// they are not installed; the program then goes on with Qt's English texts.
bool installQtTranslations();
