// Orbit-updates file reader on arbitrary bytes, then the look-up the orbit
// reader makes in what was read.
#include "FuzzInput.h"
#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVReadUpdatesData.h"
#include "QVUpdatesDataReaderSubModule.h"

using namespace ktz::ktzquorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    QVData data;
    QVReadUpdatesData reader(fuzz::Root().pQVUpdatesDataReaderSubModule, path);
    const int result = reader.Read(&data);
    fuzz::Require(result == 0 || result == 2, "updates result 0 or 2");
    data.GetUpdateData()->FindUpdate(1, 53000.0);
    return 0;
}
