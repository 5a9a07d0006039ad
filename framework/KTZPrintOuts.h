#ifndef KTZPRINTOUTS_H
#define KTZPRINTOUTS_H

#include <exception>

namespace ktz {
namespace ktzlib {

// Standard output refused the print-outs. Thrown at the first flush that
// fails, so that the run ends before it puts any output in place: the
// outputs still open are dropped as the stack unwinds, and main ends the
// run with the failure's line.
class KTZPrintOutError : public std::exception {};

// Flushes standard output; whether it and every print-out before took it.
bool PrintOutsFlushed();

// Flushes standard output and throws KTZPrintOutError when a print-out
// failed. Called at each log line and right before an output is put in
// place.
void FlushPrintOuts();

}  // namespace ktzlib
}  // namespace ktz

#endif
