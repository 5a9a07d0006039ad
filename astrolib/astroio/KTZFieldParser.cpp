/*
 * Builds a parser whose stream reads from its own range buffer.
 */
#include "KTZFieldParser.h"

#include <locale>

namespace ktz {
namespace ktzastroio {

KTZFieldParser::KTZFieldParser() : stream(&buffer)
{
    // Without this, the global locale taken at construction could change the decimal point or the
    // digit grouping.
    stream.imbue(std::locale::classic());
}

}  // namespace ktzastroio
}  // namespace ktz
