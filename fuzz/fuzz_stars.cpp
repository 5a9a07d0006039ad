// Star catalogue reader on arbitrary bytes, with every star kept and with a
// magnitude limit, then the index the search builds over the stars read and
// one query of it.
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
const double kBrightLimitMv = 9.0;

void Read(QVModuleAppl& root, const std::string& path) {
    QVData data;
    QVTychoReader reader(root.pQVTychoReadSubModule, path);
    fuzz::Require(reader.Read(&data) == 0, "catalogue result 0");
    QVStarData* stars = data.StarData;
    fuzz::Require(stars != nullptr && stars->Count <= stars->Capacity,
                  "star table within its capacity");
    stars->BuildIndex();
    static QVStar* found[kFoundCapacity];
    std::uint32_t count = kFoundCapacity;
    using namespace ktz::ktzmathlib;
    stars->FastFindStars(found, count, 0.0, -kHalfPi, kTwoPi, kHalfPi);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static QVModuleAppl* bright = [] {
        auto* root = new QVModuleAppl("project.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
        root->MaxMv = kBrightLimitMv;
        return root;
    }();
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    Read(fuzz::Root(), path);
    Read(*bright, path);
    return 0;
}
