/*
 * Computes WCAG-style luminance and contrast ratios and, from them, a replacement for whichever
 * colour of a pair the program did not set itself. KeepTextReadable visits the form and then every
 * widget found under it. For each of three background/text role pairs in each of three colour
 * groups, it reads the resolve mask of the widget's own palette, and of its parents up to the
 * form, to tell which colour was set and which came from the theme. The colour left to the theme
 * is replaced through ReadableAgainst. GraphicAgainst mixes a colour towards white or black
 * through Between.
 */
#include "common/ReadableColours.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Enabled text must be easy to read (the guidelines' level AA); disabled text is meant to be
// faint, but not to vanish.
constexpr double EnabledRatio = 4.5;
constexpr double DisabledRatio = 1.5;

struct ColourPair {
    QPalette::ColorRole background;
    QPalette::ColorRole text;
};
// Three role pairs in three groups: nine checks for each widget.
constexpr ColourPair Pairs[] = {{QPalette::Window, QPalette::WindowText},
                                {QPalette::Base, QPalette::Text},
                                {QPalette::Button, QPalette::ButtonText}};
constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive,
                                           QPalette::Disabled};

double Luminance(const QColor &colour) {
    const auto linear = [](double channel) {
        // sRGB channels are linearised before weighting, so white gives 1 and black 0;
        // ContrastRatio(white, black) is then (1 + 0.05) / (0 + 0.05) = 21.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// Whether the program fixed this colour on the widget itself. A widget's palette marks only its
// own settings, not what it inherits.
bool IsFixed(const QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role) {
    // The bit the code reads for a colour: with group index 1 and role index 2 it is bit
    // NColorRoles + 2 of the mask.
    const int bit = int(group) * int(QPalette::NColorRoles) + int(role);
    return palette.resolveMask() & (QPalette::ResolveMask(1) << bit);
}

// Whether the program fixed this colour on the widget or on one of its parents within the form.
bool IsFixedFor(const QWidget *widget, const QWidget &form, QPalette::ColorGroup group,
                QPalette::ColorRole role) {
    // The walk stops after the form, so a colour set on a window that holds the form is not
    // counted.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (IsFixed(w->palette(), group, role))
            return true;
        if (w == &form)
            break;
    }
    return false;
}

void KeepWidgetReadable(QWidget &widget, const QWidget &form) {
    QPalette palette = widget.palette();
    bool changed = false;
    for (const ColourPair pair : Pairs) {
        for (const QPalette::ColorGroup group : Groups) {
            const double ratio = group == QPalette::Disabled ? DisabledRatio : EnabledRatio;
            const QColor background = palette.color(group, pair.background);
            const QColor text = palette.color(group, pair.text);
            // The background counts only when set on this widget, but a text colour set on any
            // parent up to the form counts as chosen and is left alone. When both colours are
            // fixed, neither changes.
            const bool backgroundFixed = IsFixed(palette, group, pair.background);
            const bool textFixed = IsFixedFor(&widget, form, group, pair.text);
            if (backgroundFixed && !textFixed) {
                palette.setColor(group, pair.text, ReadableAgainst(background, text, ratio));
                changed = true;
            } else if (IsFixed(palette, group, pair.text) &&
                       !IsFixedFor(&widget, form, group, pair.background)) {
                palette.setColor(group, pair.background, ReadableAgainst(text, background, ratio));
                changed = true;
            }
        }
    }
    // A widget where nothing had to change does not get its palette set.
    if (changed)
        widget.setPalette(palette);
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableAgainst(const QColor &fixedColour, const QColor &themeColour, double minimumRatio) {
    // White theme text on a fixed white Base gives ratio 1, under 4.5, so black (21) is chosen
    // over white (1).
    if (ContrastRatio(fixedColour, themeColour) >= minimumRatio)
        return themeColour;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On a tie, black is chosen.
    return ContrastRatio(fixedColour, black) >= ContrastRatio(fixedColour, white) ? black : white;
}

void KeepTextReadable(QWidget &form) {
    // Parents first: a text colour made readable on a window passes on to what it holds.
    KeepWidgetReadable(form, form);
    const QList<QWidget *> widgets = form.findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        KeepWidgetReadable(*widget, form);
}

QColor Between(const QColor &from, const QColor &to, qreal share) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share, from.alphaF());
}

QColor GraphicAgainst(const QColor &background, const QColor &colour) {
    constexpr double GraphicRatio = 3.0;
    // The two ratios of a background with white and with black multiply to 21, so the larger is at
    // least about 4.58. The loop's last step (share 1.0) therefore always reaches 3:1.
    const QColor towards =
        ContrastRatio(background, Qt::white) >= ContrastRatio(background, Qt::black)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    QColor mixed = colour;
    for (int step = 1; step <= 20 && ContrastRatio(mixed, background) < GraphicRatio; ++step)
        mixed = Between(colour, towards, step / 20.0);
    return mixed;
}
