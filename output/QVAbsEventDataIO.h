#ifndef QVABSEVENTDATAIO_H
#define QVABSEVENTDATAIO_H

#include <cstdint>
#include <string>

namespace ktz {
namespace ktzquorvel {

class QVDateWindowModule;

// Common base of the events-file reader and writer: the date-window test and
// the pieces of the file format both sides share.
//
// The file is little-endian on every host; the values are packed byte by
// byte, so the host's own order never matters.
class QVAbsEventDataIO {
public:
    virtual ~QVAbsEventDataIO();

    // Whether an event from begin to end (MJD UTC) overlaps the closed window
    // [windowStart, windowEnd]. Both tests are ordered comparisons, so a NaN
    // in any argument counts as overlapping.
    static bool IsInDateWindow(double windowStart, double windowEnd, double begin, double end);

protected:
    // First four bytes of every events file.
    static const std::uint32_t kMagic = 0x0F0F0F0Fu;
    // Format version written and accepted.
    static const std::int32_t kVersion = 1;
    // Bytes of a record after its Chebyshev blocks (EtMinusUt .. Uncertainty).
    static const std::int64_t kRecordTailBytes = 100;

    // The window of a run from the configured dates of module: the start date
    // at 0h to the day after the end date at 0h (MJD); and windowText, the
    // tail "<start> End data <end>." and a newline of the "Start ... events
    // file." log lines, each date as 2014/03/07.
    static void DateWindow(const QVDateWindowModule& module, double& windowStart,
                           double& windowEnd, std::string& windowText);

    // Little-endian packing of the low `size` bytes of value into out, and
    // back.
    static void PackLE(std::uint64_t value, int size, unsigned char* out);
    static std::uint64_t UnpackLE(const unsigned char* in, int size);
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
