#include "QVAbsEventDataIO.h"

#include <cstdio>

#include "KTZDateTime.h"

namespace ktz {
namespace ktzquorvel {

QVAbsEventDataIO::~QVAbsEventDataIO() = default;

bool QVAbsEventDataIO::IsInDateWindow(double windowStart, double windowEnd, double begin,
                                      double end)
{
    return !(begin > windowEnd || windowStart > end);
}

void QVAbsEventDataIO::DateWindow(int startYear, int startMonth, int startDay, int endYear,
                                  int endMonth, int endDay, double& windowStart,
                                  double& windowEnd)
{
    windowStart = ktzmathlib::MjdFromDate(startYear, startMonth, startDay, 0, 0, 0.0);
    windowEnd = ktzmathlib::MjdFromDate(endYear, endMonth, endDay, 0, 0, 0.0) + 1.0;
}

std::string QVAbsEventDataIO::WindowText(int startYear, int startMonth, int startDay,
                                         int endYear, int endMonth, int endDay)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d/%02d/%02d End data %d/%02d/%02d.\n", startYear,
                  startMonth, startDay, endYear, endMonth, endDay);
    return text;
}

void QVAbsEventDataIO::PackLE(std::uint64_t value, int size, unsigned char* out)
{
    for (int i = 0; i < size; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint64_t QVAbsEventDataIO::UnpackLE(const unsigned char* in, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

}  // namespace ktzquorvel
}  // namespace ktz
