#include "KTZPrintOuts.h"

#include <cstdio>
#include <iostream>

namespace ktz {
namespace ktzlib {

bool PrintOutsFlushed() {
    // Standard output is synchronised with the C stream: its failure may
    // show on either.
    std::cout.flush();
    return !std::cout.fail() && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void FlushPrintOuts() {
    if (!PrintOutsFlushed()) {
        throw KTZPrintOutError();
    }
}

}  // namespace ktzlib
}  // namespace ktz
