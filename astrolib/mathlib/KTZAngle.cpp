/*
 * Converts between decimal and sexagesimal values, reduces angles, and writes KTZAngle to text
 * streams. DegreesFromDms and DmsFromDegrees carry the sign on one part only. operator<< rounds
 * the magnitude to the last field shown and splits it with DmsFromDegrees. It then pads the fields
 * by the kAngleLayouts row of the format, saving the stream's adjust and showpos flags and putting
 * them back at the end.
 */
#include "KTZAngle.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace ktz {
namespace ktzmathlib {

double DegreesFromDms(int degrees, int minutes, double seconds)
{
    // Magnitudes taken as doubles: the int magnitude of INT_MIN does not exist.
    const double value = std::fabs(static_cast<double>(degrees)) +
                         std::fabs(static_cast<double>(minutes)) / 60.0 +
                         std::fabs(seconds) / 3600.0;
    // Example: (0, -30, 0) gives -0.5 and (-1, 30, 0) gives -1.5.
    return (degrees < 0 || minutes < 0 || seconds < 0.0) ? -value : value;
}

void DmsFromDegrees(double value, int& degrees, int& minutes, double& seconds)
{
    double a = std::fabs(value);
    degrees = static_cast<int>(a);
    a = 60.0 * (a - degrees);
    minutes = static_cast<int>(a);
    seconds = 60.0 * (a - minutes);
    // Example: -0.5 gives degrees 0 and minutes 30, so the sign lands on the minutes: 0, -30, 0.
    if (value < 0.0) {
        if (degrees != 0)
            degrees = -degrees;
        else if (minutes != 0)
            minutes = -minutes;
        else
            seconds = -seconds;
    }
}

double FractionalPart(double x)
{
    // In [0, 1) for finite x: -1.25 gives 0.75.
    return x - std::floor(x);
}

double Modulo(double x, double y)
{
    const double q = x / y;
    // Example: Modulo(-30, 360) is 330.
    return y * (q - std::floor(q));
}

namespace {

// How each format rounds the absolute value and lays out its fields.
struct AngleLayout {
    bool decimalsFromStream;  // rounding unit scaled by 10^precision (floor), else trunc
    double unitsPerDegree;    // 60 for minutes, 3600 for seconds
    // Example for format 4: blank, two minute digits, blank, two second digits and the point make
    // 7.
    int fixedWidth;           // characters after the degrees, without the decimals
    bool hasSeconds;
    bool fractionalLast;      // the last field is fixed-point with the stream's precision
};

const AngleLayout kAngleLayouts[] = {
    {false, 0.0, 0, false, false},    // 0: unused (decimal)
    {false, 60.0, 3, false, false},   // 1: D MM
    {true, 60.0, 4, false, true},     // 2: D MM.m
    {false, 3600.0, 6, true, false},  // 3: D MM SS
    {true, 3600.0, 7, true, true},    // 4: D MM SS.s
};

}  // namespace

std::ostream& operator<<(std::ostream& os, const KTZAngle& angle)
{
    if (angle.format < 0 || angle.format > 4) return os;
    const int width = static_cast<int>(os.width());
    const int precision = static_cast<int>(os.precision());
    // Only these flags are changed below, so only they are saved and restored.
    const std::ios_base::fmtflags saved = os.flags() & (std::ios_base::adjustfield | std::ios_base::showpos);
    os.unsetf(std::ios_base::adjustfield | std::ios_base::showpos);
    os.setf(std::ios_base::right, std::ios_base::adjustfield);

    const double x = angle.value;
    if (angle.format == 0) {
        os << std::fixed << std::setprecision(precision) << std::setw(width) << x;
    } else {
        const AngleLayout& layout = kAngleLayouts[angle.format];
        const double a = std::fabs(x);
        double v;
        if (layout.decimalsFromStream) {
            const double f = layout.unitsPerDegree * std::pow(10.0, precision);
            // Rounds to the last decimal shown, then adds a tenth of that unit, so the truncating
            // split in DmsFromDegrees cannot fall just below the rounded value. Example: format 4
            // with precision 1 rounds to 1/36000 degree.
            v = std::floor(a * f + 0.5) / f + 0.1 / f;
        } else {
            // Rounds to whole minutes or seconds, with the same small lift. Example for format 1:
            // 10.9999 degrees is 659.994 minutes, truncated after + 0.5 to 660, giving 11.0
            // degrees and so "11 00" rather than "10 60".
            v = std::trunc(layout.unitsPerDegree * a + 0.5) / layout.unitsPerDegree + 0.00001;
        }
        int degrees, minutes;
        double seconds;
        DmsFromDegrees(v, degrees, minutes, seconds);

        // Example: width 12, format 4, precision 1 leaves 12 - 7 - 1 = 4 characters for the
        // degrees, or 3 once a sign is written.
        int degreesWidth = width - layout.fixedWidth - (layout.fractionalLast ? precision : 0);
        if (x < 0.0 || (saved & std::ios_base::showpos)) {
            os << std::setw(1) << (x < 0.0 ? '-' : '+');
            --degreesWidth;
        }
        os << std::setw(std::max(degreesWidth, 0)) << degrees << ' ';
        // Zero fill pads minutes and seconds to two digits; the degrees were already written with
        // the stream's fill.
        os.fill('0');
        // precision + 3 makes room for two digits, the point and the decimals, e.g. "05.3" for
        // precision 1.
        const int lastWidth = layout.fractionalLast ? precision + 3 : 2;
        if (layout.hasSeconds) {
            os << std::setw(2) << minutes << ' ';
            if (layout.fractionalLast)
                os << std::fixed << std::setprecision(precision) << std::setw(lastWidth) << seconds;
            else
                os << std::setw(lastWidth) << static_cast<int>(seconds);
        } else if (layout.fractionalLast) {
            os << std::fixed << std::setprecision(precision) << std::setw(lastWidth) << minutes + seconds / 60.0;
        } else {
            os << std::setw(lastWidth) << minutes;
        }
    }
    os.fill(' ');
    os.unsetf(std::ios_base::adjustfield);
    os.setf(saved);
    return os;
}

}  // namespace ktzmathlib
}  // namespace ktz
