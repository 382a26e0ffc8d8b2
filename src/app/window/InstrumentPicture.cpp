/*
 * Paints a bench multimeter front and a matching square icon with QPainter, every position and
 * size a fraction of the requested size, so the drawing scales with it. Each helper in the
 * anonymous namespace draws one part and sets its own pen and brush first, so the order of calls
 * only decides what lies on top. InstrumentPicture paints on opaque grey, ProgramIconPixmap on
 * transparency, and ProgramIcon gathers the icon at five fixed sizes.
 */
#include "app/window/InstrumentPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor caseLight(236, 234, 226);
const QColor caseDark(150, 148, 140);
const QColor bezel(60, 64, 70);
const QColor lcd(196, 214, 170);
const QColor lcdInk(30, 40, 30);

void DrawCase(QPainter &p, const QRectF &r) {
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, caseLight);
    shade.setColorAt(1, caseLight.darker(115));
    p.setPen(QPen(caseDark.darker(140), 1));
    p.setBrush(shade);
    p.drawRoundedRect(r, r.height() * 0.08, r.height() * 0.08);
}

void DrawDisplay(QPainter &p, const QRectF &r, const QString &reading, const QString &unit) {
    p.setPen(Qt::NoPen);
    p.setBrush(bezel);
    p.drawRoundedRect(r, 2, 2);
    // Inset 2 px on each side, so the bezel shows as a 2 px frame round the glass.
    const QRectF glass = r.adjusted(2, 2, -2, -2);
    p.setBrush(lcd);
    p.drawRect(glass);
    p.setPen(lcdInk);
    QFont digits(QStringLiteral("Liberation Mono"));
    // Digits fill 72% of the glass height, at least 6 px: glass 30 px high gives int(21.6) = 21
    // px.
    digits.setPixelSize(qMax(6, int(glass.height() * 0.72)));
    digits.setBold(true);
    p.setFont(digits);
    if (unit.isEmpty()) {
        p.drawText(glass, Qt::AlignCenter, reading);
        return;
    }
    // With a unit, the number is right-aligned in the glass less 1 px on the left and 22% of its
    // width on the right, where the unit goes.
    const QRectF numberBox = glass.adjusted(1, 0, -glass.width() * 0.22, 0);
    p.drawText(numberBox, Qt::AlignRight | Qt::AlignVCenter, reading);
    QFont small = digits;
    small.setPixelSize(qMax(5, int(glass.height() * 0.42)));
    p.setFont(small);
    // The unit fills the right fifth of the glass, bottom-aligned 2 px above its lower edge, in a
    // font 42% of the glass height.
    p.drawText(glass.adjusted(glass.width() * 0.8, 0, -1, -2), Qt::AlignRight | Qt::AlignBottom,
               unit);
}

void DrawKnob(QPainter &p, const QPointF &centre, qreal radius) {
    p.setPen(QPen(caseDark.darker(160), 1));
    p.setBrush(QColor(70, 72, 78));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(110, 112, 120));
    p.drawEllipse(centre, radius * 0.7, radius * 0.7);
    // Pointer at about ten o'clock.
    p.setPen(QPen(Qt::white, qMax(1.0, radius * 0.15), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(-radius * 0.55, -radius * 0.45));
    // Scale ticks around the knob.
    p.setPen(QPen(bezel, 1));
    // Seven ticks 45° apart, from -135° to +135° around the top, leave the bottom quarter free;
    // each is drawn straight up in a frame rotated about the centre, which restore undoes.
    for (int i = 0; i < 7; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(-135 + i * 45);
        p.drawLine(QPointF(0, -radius - 1), QPointF(0, -radius - 3));
        p.restore();
    }
}

void DrawJack(QPainter &p, const QPointF &centre, qreal radius, const QColor &ring) {
    p.setPen(QPen(ring.darker(150), 1));
    p.setBrush(ring);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(centre, radius * 0.45, radius * 0.45);
}

void DrawKey(QPainter &p, const QRectF &r, const QColor &colour) {
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawRoundedRect(r, 1.5, 1.5);
}

} // namespace

QPixmap InstrumentPicture(const QSize &size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(192, 192, 192));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    // Feet under the case, then the case itself.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // The feet are drawn before the case, which covers their top edge.
    p.drawRect(QRectF(w * 0.08, h * 0.9, w * 0.1, h * 0.08));
    p.drawRect(QRectF(w * 0.82, h * 0.9, w * 0.1, h * 0.08));
    // Inset 1.5 px so the case's 1 px outline lies wholly inside the pixmap.
    DrawCase(p, QRectF(1.5, 1.5, w - 3, h * 0.9));

    // Display with a reading, upper left.
    DrawDisplay(p, QRectF(w * 0.06, h * 0.1, w * 0.56, h * 0.34), QStringLiteral("12.345"),
                QStringLiteral("V"));

    // Two rows of function keys under the display.
    const QColor keyGrey(200, 200, 196);
    const qreal keyW = w * 0.1;
    const qreal keyH = h * 0.1;
    // Five keys 10% wide with 1.5% gaps span 0.06w to 0.62w, the same span as the display above
    // them; rows start at 0.53h and 0.68h.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            DrawKey(p,
                    QRectF(w * 0.06 + col * (keyW + w * 0.015), h * 0.53 + row * (keyH + h * 0.05),
                           keyW, keyH),
                    col == 4 && row == 0 ? QColor(90, 140, 200) : keyGrey);

    // Power key, bottom left corner.
    DrawKey(p, QRectF(w * 0.06, h * 0.8, keyW * 0.8, keyH * 0.7), QColor(190, 60, 50));

    // Rotary knob on the right, input jacks below it.
    DrawKnob(p, QPointF(w * 0.8, h * 0.3), h * 0.17);
    const qreal jackY = h * 0.72;
    DrawJack(p, QPointF(w * 0.7, jackY), h * 0.07, QColor(200, 40, 40));
    DrawJack(p, QPointF(w * 0.8, jackY), h * 0.07, QColor(40, 40, 40));
    DrawJack(p, QPointF(w * 0.9, jackY), h * 0.07, QColor(200, 40, 40));
    return pixmap;
}

QPixmap ProgramIconPixmap(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Outline width grows with the icon: 1 px up to 32 px, 2 px at 64 px.
    const qreal s = side;
    // Upright case, display on top, knob in the middle, two jacks at the bottom.
    p.setPen(QPen(QColor(60, 60, 60), qMax(1.0, s / 32)));
    p.setBrush(QColor(230, 180, 40));
    p.drawRoundedRect(QRectF(s * 0.14, s * 0.03, s * 0.72, s * 0.94), s * 0.1, s * 0.1);
    p.setBrush(QColor(45, 45, 50));
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.1, s * 0.56, s * 0.82), s * 0.06, s * 0.06);
    DrawDisplay(p, QRectF(s * 0.27, s * 0.15, s * 0.46, s * 0.22), QStringLiteral("8.8"),
                QString());
    DrawKnob(p, QPointF(s * 0.5, s * 0.57), s * 0.14);
    DrawJack(p, QPointF(s * 0.36, s * 0.82), s * 0.06, QColor(200, 40, 40));
    DrawJack(p, QPointF(s * 0.64, s * 0.82), s * 0.06, QColor(20, 20, 20));
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64})
        icon.addPixmap(ProgramIconPixmap(side));
    return icon;
}
