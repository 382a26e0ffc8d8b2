// Text that stays readable under any desktop theme. The windows fix some background colours
// (white entry boxes, light grey panels) and leave the text colour to the theme; under a dark
// theme that text is light, on a light background. Wherever the program fixes one colour of a
// pair, the other is kept readable against it: the theme's own colour when it contrasts enough,
// else black or white.
#pragma once

#include <QColor>

class QWidget;

// Contrast ratio of two colours as the web's accessibility guidelines define it: 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);
// themeColour when it contrasts with fixedColour at least by minimumRatio, else black or white,
// whichever contrasts more.
QColor ReadableAgainst(const QColor &fixedColour, const QColor &themeColour, double minimumRatio);
// A colour between from and to: share 0 is from, 1 is to; from's opacity.
QColor Between(const QColor &from, const QColor &to, qreal share);
// colour, brightened or darkened as little as it takes to stand 3:1 against background, the
// contrast a line or a mark of a graphic needs.
QColor GraphicAgainst(const QColor &background, const QColor &colour);
// For form and each widget inside it: where the program fixed a background (Window, Base,
// Button) and left its text colour to the theme, the text colour is made readable on it; where
// it fixed a text colour over a background that nothing fixed, the background is. Disabled
// text only has to stay visible.
void KeepTextReadable(QWidget &form);
