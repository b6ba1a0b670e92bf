#pragma once
// Contrast between text and its background as WCAG 2 defines it, and the
// least change of a background that makes a text colour readable on it.
#include <QColor>

namespace controls {

// WCAG 2 asks this much of normal text, and of the edges that mark a part
// of a control.
inline constexpr double kReadableContrast = 4.5;
inline constexpr double kVisibleEdgeContrast = 3.0;

// (L1 + 0.05) / (L2 + 0.05) of the relative luminances, lighter over darker:
// 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// `color` itself when it already reaches `minimum` against `other`; else the
// same hue and saturation made darker or lighter (whichever side of `other`
// leaves more room) by as little as reaches `minimum`, or as far as it goes.
QColor WithContrast(const QColor& color, const QColor& other, double minimum);

}  // namespace controls
