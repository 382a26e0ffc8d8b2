// The typing limit of an entry box: the user cannot make its text longer than the limit, while
// a text that the program writes is kept whole, whatever its length.
#pragma once

#include <QValidator>

class QLineEdit;

class TypingLimit : public QValidator {
    Q_OBJECT
public:
    // Installs itself as the box's validator.
    TypingLimit(QLineEdit *box, int limit);

    int Limit() const { return m_limit; }

    // Writes text into the box whole. A longer text than the limit may then be shortened or
    // changed in place by the user, but not lengthened.
    static void WriteWhole(QLineEdit *box, const QString &text);

    State validate(QString &input, int &position) const override;

private:
    int m_limit;
    // The longest text the user may leave in the box: the limit, or the length of a longer
    // text that the box holds.
    qsizetype m_allowed;
};
