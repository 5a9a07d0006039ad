// Fuzz target of the events-file reader: any bytes are read as an events
// file; the reader must refuse what it cannot read without crashing, reading
// past its buffers or allocating beyond the size of the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "QVData.h"
#include "QVEventDataReaderSubModule.h"
#include "QVModuleAppl.h"
#include "QVReadEventData.h"

namespace {

// The root module the reader's module reports to, with a window wide enough
// to add every record whose times are plausible.
ktz::ktzquorvel::QVModuleAppl* Root()
{
    static ktz::ktzquorvel::QVModuleAppl* root = [] {
        auto* appl =
            new ktz::ktzquorvel::QVModuleAppl("fuzz.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
        appl->StartYear = 1900;
        appl->StartMonth = 1;
        appl->StartDay = 1;
        appl->EndYear = 2100;
        appl->EndMonth = 12;
        appl->EndDay = 31;
        return appl;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput(data, size);
    fuzz::QuietStdout quiet;
    ktz::ktzquorvel::QVData events;
    ktz::ktzquorvel::QVReadEventData reader(Root()->pQVEventDataReaderSubModule, path);
    reader.Read(&events);
    return 0;
}
