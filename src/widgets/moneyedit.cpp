/*
 * Keeps a numeric field to one character rule. A validator tied to the field refuses any text that
 * acceptable() rejects, so typed and pasted input are judged alike. The key, context-menu and
 * focus-out handlers run after the base handling and put m_empty back into an emptied field.
 * value() checks the text against the same rule before parsing. read() parses directly, so a
 * negative already in the field still reads, and it reports why the parse failed.
 */
#include "moneyedit.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// Refuses every edit that would leave a text the field does not take, so that
// keys and pasted text follow the same rule.
class NumberValidator : public QValidator
{
public:
    // The const_cast only serves to parent the validator to the field, so the validator is deleted
    // with it.
    explicit NumberValidator(const MoneyEdit *edit) : QValidator(const_cast<MoneyEdit *>(edit)), m_edit(edit) {}
    State validate(QString &input, int &) const override
    {
        return m_edit->acceptable(input) ? Acceptable : Invalid;
    }

private:
    const MoneyEdit *m_edit;
};

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new NumberValidator(this));
    setText(m_empty);
}

void MoneyEdit::setEmptyValue(const QString &text)
{
    // The text counts as untouched when it is empty or equals the old empty value. With "0"
    // showing, setEmptyValue("1") shows "1", but a typed "25" stays.
    const bool untouched = this->text().isEmpty() || this->text() == m_empty;
    m_empty = text;
    if (untouched)
        setText(m_empty);
}

bool MoneyEdit::acceptable(const QString &text) const
{
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // QChar::isDigit also accepts digits of other scripts, such as full-width ones, so the
        // code-point check keeps the field to ASCII 0-9.
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        // "-" passes only at index 0 and only when negatives are allowed, so "1-2" is refused. "",
        // "." and "-" all pass, so they can stand in the field while typing.
        if (c == u'-' && m_negative && i == 0)
            continue;
        return false;
    }
    return true;
}

void MoneyEdit::fillIfEmpty()
{
    // After the edit is complete, so that the last change anyone sees is the
    // empty value.
    if (text().isEmpty() && !m_empty.isEmpty()) {
        setText(m_empty);
        // Selecting the refilled value lets the next digit replace it.
        selectAll();
    }
}

void MoneyEdit::reset()
{
    setText(m_empty);
}

void MoneyEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    fillIfEmpty();
}

void MoneyEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QLineEdit::contextMenuEvent(event);
    fillIfEmpty();
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    fillIfEmpty();
}

Money MoneyEdit::value() const
{
    const QString t = text().trimmed();
    if (!acceptable(t))
        return Money::invalid();
    return Money::parse(t);
}

Money MoneyEdit::read(QString *message) const
{
    const QString t = text().trimmed();
    Money::ParseError error = Money::ParseError::None;
    const Money m = Money::parse(t, &error);
    if (!m.isValid() && message)
        *message = Money::errorText(error == Money::ParseError::None ? Money::ParseError::NotANumber : error);
    return m;
}

void MoneyEdit::setValue(Money value)
{
    setText(value.isValid() ? value.toShort() : m_empty);
}

bool MoneyEdit::trimDecimals()
{
    const QString t = text();
    const qsizetype dot = t.indexOf(u'.');
    // For "12.345", dot=2 and 6-2-1=3 decimals, so the text is rewritten. For "12.34" it is 2, and
    // the function returns false.
    if (dot < 0 || t.size() - dot - 1 <= 2)
        return false;
    const Money m = value();
    if (!m.isValid())
        return false;
    setText(m.toFixed2());
    return true;
}
