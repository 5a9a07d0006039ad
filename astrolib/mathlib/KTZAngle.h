// Sexagesimal angles: conversions between decimal degrees (or hours) and
// degrees, minutes, seconds; angle reductions; and KTZAngle, an angle with
// an output format for text streams.
#ifndef KTZANGLE_H
#define KTZANGLE_H

#include <ostream>

namespace ktz {
namespace ktzmathlib {

// |d| + |m|/60 + |s|/3600, negated when any part is below 0 (so the sign
// must sit on the first non-zero part).
double DegreesFromDms(int degrees, int minutes, double seconds);

// Splits a decimal value into degrees, minutes and seconds without rounding;
// the sign goes to the first non-zero part (degrees, else minutes, else seconds).
void DmsFromDegrees(double value, int& degrees, int& minutes, double& seconds);

// x - floor(x).
double FractionalPart(double x);

// y*(x/y - floor(x/y)): x reduced to [0, y) for y > 0.
double Modulo(double x, double y);

// An angle in decimal degrees (or hours) with an output format:
// 0 decimal, 1 "D MM", 2 "D MM.m", 3 "D MM SS", 4 "D MM SS.s".
class KTZAngle {
public:
    double value;
    int format;

    KTZAngle(double angle, int fmt) : value(angle), format(fmt) {}
    void SetFormat(int fmt) { format = fmt; }
};

// Writes the angle filling the stream's width, decimals from the stream's
// precision; a sign is written apart ("+" only with showpos). Leaves the fill
// a blank; formats 0, 2 and 4 leave fixed notation set. Other formats write
// nothing.
std::ostream& operator<<(std::ostream& os, const KTZAngle& angle);

}  // namespace ktzmathlib
}  // namespace ktz

#endif
