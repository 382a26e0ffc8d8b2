#include "common/ProgramFont.h"

#include <QStringList>

namespace {

const QString designFamily = QStringLiteral("MS Sans Serif");

void EnsureSubstitution() {
    // Without it the default fallback is about 15% wider and captions no longer fit.
    if (!QFont::substitutes(designFamily).contains(QStringLiteral("Liberation Sans")))
        QFont::insertSubstitution(designFamily, QStringLiteral("Liberation Sans"));
}

} // namespace

QFont ProgramFont() {
    EnsureSubstitution();
    QFont font(designFamily);
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

QFont ProgramRegularFont() {
    QFont font = ProgramFont();
    font.setBold(false);
    return font;
}
