#pragma once

#include "core/money.h"

#include <QLineEdit>

// A numeric edit field: it takes only digits and one "." (and, where negative
// values are allowed, one "-" as the first character); whatever else is typed
// or pasted is dropped. A field the operator empties shows its empty value
// ("0", or "1" for a discount), selected so that the next digit replaces it.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    void setAllowNegative(bool on) { m_negative = on; }
    bool allowNegative() const { return m_negative; }
    // The text an emptied field turns into; "" keeps it empty.
    void setEmptyValue(const QString &text);
    QString emptyValue() const { return m_empty; }

    // The value typed, or the invalid amount when the text is not a number
    // ("-", ".", "").
    Money value() const;
    void setValue(Money value);
    // The value in the field; when the text is not a number ("-", ".",
    // "1.2.3") or does not fit an amount, the invalid amount, with the message
    // a window shows in `message` ("不是有效的数值！", "数值超出范围！"). A
    // negative value that stands in the field (an imported row) is read as it
    // is, even where typing "-" is not allowed.
    Money read(QString *message) const;

    // Rewrites a text with more than two decimals as "0.00" (half to even:
    // 12.345 becomes 12.34); true when it rewrote the text.
    bool trimDecimals();

    // Whether `text` could stand in the field (digits, one ".", a leading "-"
    // when allowed).
    bool acceptable(const QString &text) const;

    // Sets the field to its empty value.
    void reset();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void fillIfEmpty();

    bool m_negative = false;
    QString m_empty = QStringLiteral("0");
};
