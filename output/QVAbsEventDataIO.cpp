/*
 * Implements the helpers the events-file reader and writer share. It tests whether an event
 * overlaps the date window and builds that window and its log text from the module's configured
 * dates. It also packs and unpacks integers byte by byte in little-endian order.
 */
#include "QVAbsEventDataIO.h"

#include <cstdio>

#include "KTZDateTime.h"
#include "QVDateWindowModule.h"

namespace ktz {
namespace ktzquorvel {

QVAbsEventDataIO::~QVAbsEventDataIO() = default;

bool QVAbsEventDataIO::IsInDateWindow(double windowStart, double windowEnd, double begin,
                                      double end)
{
    // The only non-overlaps are an event that begins after the window ends or ends before it
    // starts, so touching ends count: begin equal to windowEnd overlaps.
    return !(begin > windowEnd || windowStart > end);
}

void QVAbsEventDataIO::DateWindow(const QVDateWindowModule& module, double& windowStart,
                                  double& windowEnd, std::string& windowText)
{
    const int startYear = module.GetStartYear();
    const int startMonth = module.GetStartMonth();
    const int startDay = module.GetStartDay();
    const int endYear = module.GetEndYear();
    const int endMonth = module.GetEndMonth();
    const int endDay = module.GetEndDay();
    windowStart = ktzmathlib::MjdFromDate(startYear, startMonth, startDay, 0, 0, 0.0);
    // Adding 1.0 day takes in the whole end date, so an event at 23h on that date still lies
    // inside the window.
    windowEnd = ktzmathlib::MjdFromDate(endYear, endMonth, endDay, 0, 0, 0.0) + 1.0;
    // snprintf truncates the text to the buffer rather than writing past it.
    char text[96];
    std::snprintf(text, sizeof text, "%d/%02d/%02d End data %d/%02d/%02d.\n", startYear,
                  startMonth, startDay, endYear, endMonth, endDay);
    windowText = text;
}

void QVAbsEventDataIO::PackLE(std::uint64_t value, int size, unsigned char* out)
{
    for (int i = 0; i < size; ++i) {
        // Lowest byte first: value 0x0102 with size 2 gives out[0] = 0x02 and out[1] = 0x01.
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint64_t QVAbsEventDataIO::UnpackLE(const unsigned char* in, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        // The inverse of PackLE: bytes 0x02 and 0x01 give back 0x0102.
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

}  // namespace ktzquorvel
}  // namespace ktz
