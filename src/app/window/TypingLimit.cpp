#include "app/window/TypingLimit.h"

#include <QLineEdit>

TypingLimit::TypingLimit(QLineEdit *box, int limit)
    : QValidator(box)
    , m_limit(limit)
    , m_allowed(qMax<qsizetype>(limit, box->text().size())) {
    box->setValidator(this);
    // A rejected edit leaves the text as it was, so every change that gets through is the
    // box's new text: what it holds beyond the limit may shrink but never grow again.
    connect(box, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_allowed = qMax<qsizetype>(m_limit, text.size()); });
}

void TypingLimit::WriteWhole(QLineEdit *box, const QString &text) {
    // A line edit's own maximum length would cut the text; the allowance is raised first so
    // that the box also takes the text as valid, and the user's later edits stay limited.
    if (auto *limit = box->findChild<TypingLimit *>(QString(), Qt::FindDirectChildrenOnly))
        limit->m_allowed = qMax<qsizetype>(limit->m_limit, text.size());
    box->setText(text);
}

QValidator::State TypingLimit::validate(QString &input, int &) const {
    return input.size() <= m_allowed ? Acceptable : Invalid;
}
