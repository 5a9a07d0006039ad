#include "KTZPrintOuts.h"

#include <unistd.h>

#include <iostream>

namespace ktz {
namespace ktzlib {

KTZPrintOutStream::KTZPrintOutStream()
    : buffer(STDOUT_FILENO), saved(std::cout.rdbuf(&buffer)) {}

// The buffer, going after this, flushes what is left.
KTZPrintOutStream::~KTZPrintOutStream() { std::cout.rdbuf(saved); }

bool PrintOutsFlushed() {
    // Nothing prints through the C stream: std::cout alone holds the print-outs.
    std::cout.flush();
    return !std::cout.fail();
}

void FlushPrintOuts() {
    if (!PrintOutsFlushed()) {
        throw KTZPrintOutError();
    }
}

}  // namespace ktzlib
}  // namespace ktz
