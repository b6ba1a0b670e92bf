#include "controls/contrast.h"

#include <cmath>

namespace controls {

namespace {

double RelativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WithContrast(const QColor& color, const QColor& other, double minimum) {
    if (ContrastRatio(color, other) >= minimum) {
        return color;
    }
    const QColor hsl = color.toHsl();
    // In the 8 bits per channel it is painted with, so that rounding cannot
    // take the contrast below the minimum.
    auto withLightness = [&](double lightness) {
        const QColor c = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness);
        return QColor::fromRgba(c.toRgb().rgba());
    };
    // Towards black when the other colour is closer to white, and the other way.
    const bool darken = ContrastRatio(other, Qt::black) >= ContrastRatio(other, Qt::white);
    double near = hsl.lightnessF();
    double far = darken ? 0.0 : 1.0;
    if (ContrastRatio(withLightness(far), other) < minimum) {
        return withLightness(far);
    }
    // Luminance grows with lightness at a fixed hue and saturation: bisect.
    for (int step = 0; step < 24; ++step) {
        const double middle = (near + far) / 2;
        (ContrastRatio(withLightness(middle), other) >= minimum ? far : near) = middle;
    }
    return withLightness(far);
}

}  // namespace controls
