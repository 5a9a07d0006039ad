/*
 * Reads the star catalogue as little-endian, so the base swaps only on big-endian hosts, and fixes
 * every record read and count at kRecordBytes.
 */
#include "TychoReader.h"

namespace ktz {
namespace ktzastroio {

TychoReader::TychoReader(const std::string& path)
    : KTZIBinAstroIO(ktzlib::KTZByteOrder::kLittleEndian, path)
{
}

TychoReader::~TychoReader() = default;

std::int64_t TychoReader::RecordCount(std::uint64_t* count)
{
    // Example: a 55-byte file gives count 2 and returns 1 left-over byte.
    std::int64_t sizeBytes = 0;
    GetSize(sizeBytes);  // a missing file stays at size 0
    *count = static_cast<std::uint64_t>(sizeBytes / kRecordBytes);
    return sizeBytes % kRecordBytes;
}

bool TychoReader::ReadRecord()
{
    return KTZIBinAstroIO::ReadRecord(kRecordBytes);
}

}  // namespace ktzastroio
}  // namespace ktz
