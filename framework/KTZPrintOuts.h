#ifndef KTZPRINTOUTS_H
#define KTZPRINTOUTS_H

#include <exception>
#include <streambuf>

#include "KTZFdBuffer.h"

namespace ktz {
namespace ktzlib {

// Standard output refused the print-outs. Thrown at the first flush that
// fails, so that the run ends before it puts any output in place: the
// outputs still open are dropped as the stack unwinds, and main ends the
// run with the failure's line.
class KTZPrintOutError : public std::exception {};

// While it lives, std::cout writes to standard output's descriptor through a
// descriptor buffer, as the outputs are written: a non-blocking standard
// output whose reader is slow is waited for instead of failing the run. The
// buffer takes descriptor 1 over and closes it at Close or, at the latest,
// when the object goes; std::cout gets its own buffer back first.
class KTZPrintOutStream {
public:
    KTZPrintOutStream();
    ~KTZPrintOutStream();

    KTZPrintOutStream(const KTZPrintOutStream&) = delete;
    KTZPrintOutStream& operator=(const KTZPrintOutStream&) = delete;

    // Flushes and closes standard output; false, with errno, when either failed.
    bool Close() { return buffer.Close(); }

private:
    KTZFdBuffer buffer;
    std::streambuf* const saved;
};

// Flushes standard output; whether it and every print-out before took it.
bool PrintOutsFlushed();

// Flushes standard output and throws KTZPrintOutError when a print-out
// failed. Called at each log line and right before an output is put in
// place.
void FlushPrintOuts();

}  // namespace ktzlib
}  // namespace ktz

#endif
