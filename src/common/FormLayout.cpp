#include "common/FormLayout.h"

#include <QAbstractButton>

QString DisplayText(const QString &text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QRect FromTwips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

void SetCaption(QAbstractButton *button, const QString &text) {
    button->setText(DisplayText(text));
    button->setProperty("programText", text);
    // A caption broken over lines is one phrase to a screen reader; any other caption names
    // its button as it stands.
    button->setAccessibleName(text.contains(QLatin1Char('\r')) ? DisplayText(text).simplified()
                                                               : QString());
}

void SetColours(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}
