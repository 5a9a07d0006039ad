// Peak memory of outputs written whole: COUNT outputs of BYTES each, written
// in records of 200 bytes into DIR through one batch, then put in place. In
// an append-only directory (chattr +a) they are kept in memory until the
// commit; beside, each goes to a work file. Prints the content's size and
// the growth of the peak resident size over the run, in MB.
//   bench_memory DIR BYTES [COUNT]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KTZOBinFile.h"
#include "KTZOutputBatch.h"

namespace {

double PeakMegabytes() {
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // from kibibytes
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR BYTES [COUNT]\n", argv[0]);
        return 1;
    }
    const std::string dir = argv[1];
    const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
    const int count = argc > 3 ? std::atoi(argv[3]) : 1;
    const std::string record(200, 'r');
    const double before = PeakMegabytes();
    ktz::ktzlib::KTZOutputBatch batch;
    for (int i = 0; i < count; ++i) {
        ktz::ktzlib::KTZOBinFile out(dir + "/out" + std::to_string(i) + ".bin");
        out.JoinBatch(batch);
        bool ok = out.Open();
        for (std::size_t left = bytes; ok && left > 0;) {
            const std::size_t piece = std::min(left, record.size());
            ok = out.Write(record.data(), static_cast<std::uint32_t>(piece));
            left -= piece;
        }
        if (!ok || !out.Close()) {
            std::fprintf(stderr, "%s\n", out.FailureText().c_str());
            return 2;
        }
    }
    if (!batch.Commit().empty()) {
        std::fprintf(stderr, "the commit failed\n");
        return 2;
    }
    std::printf("content %.1f MB, peak grew %.1f MB\n",
                static_cast<double>(bytes) * count / 1e6, PeakMegabytes() - before);
    return 0;
}
