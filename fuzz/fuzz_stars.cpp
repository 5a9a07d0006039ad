// Star catalogue reader on arbitrary bytes, then the index the search builds
// over the stars read and one query of it.
#include "FuzzInput.h"
#include "KTZMathConst.h"
#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVStarData.h"
#include "QVTychoReadSubModule.h"
#include "QVTychoReader.h"

using namespace ktz::ktzquorvel;

namespace {
const std::uint32_t kFoundCapacity = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    QVData data;
    QVTychoReader reader(fuzz::Root().pQVTychoReadSubModule, path);
    fuzz::Require(reader.Read(&data) == 0, "catalogue result 0");
    QVStarData* stars = data.StarData;
    fuzz::Require(stars != nullptr && stars->Count <= stars->Capacity,
                  "star table within its capacity");
    stars->BuildIndex();
    static QVStar* found[kFoundCapacity];
    std::uint32_t count = kFoundCapacity;
    using namespace ktz::ktzmathlib;
    stars->FastFindStars(found, count, 0.0, -kHalfPi, kTwoPi, kHalfPi);
    return 0;
}
