// Sites file reader on arbitrary bytes.
#include "FuzzInput.h"
#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVReadSitesData.h"
#include "QVSitesDataReaderSubModule.h"

using namespace ktz::ktzquorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    QVData data;
    QVReadSitesData reader(fuzz::Root().pQVSitesDataReaderSubModule, path);
    const int result = reader.Read(&data);
    fuzz::Require(result == 0 || result == 2, "sites result 0 or 2");
    // The later steps walk the sites as an array.
    data.GetPosData()->MakeArray();
    return 0;
}
