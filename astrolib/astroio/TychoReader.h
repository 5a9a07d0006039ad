// Records of the binary star catalogue: 27-byte little-endian records packed
// from the first byte of the file, no header or trailer.
#ifndef TYCHOREADER_H
#define TYCHOREADER_H

#include <cstdint>
#include <string>

#include "KTZIBinAstroIO.h"

namespace ktz {
namespace ktzastroio {

// Reader of the star catalogue's records and fields. Order of use: Open,
// RecordCount, then per record ReadRecord and the accessors, finally Close
// (the file operations for the subclass). Every accessor returns the field
// reader's code (0, 1 or 2, KTZIBinAstroIO).
class TychoReader : protected KTZIBinAstroIO {
public:
    static const int kRecordBytes = 27;

    // Byte offsets of the fields within a record.
    enum Offset : std::uint32_t {
        kRAOffset = 0,           // int32, 1e-7 degree, offset by -180 degrees
        kPmRAOffset = 4,         // float, arcseconds per year
        kDecOffset = 8,          // int32, 1e-7 degree
        kPmDecOffset = 12,       // float, arcseconds per year
        kParallaxOffset = 16,    // int16, 0.0001 arcsecond
        kMvOffset = 18,          // int16, hundredths of a magnitude
        kMpOffset = 20,          // int16, hundredths of a magnitude
        kCatalogueOffset = 22,   // 8-bit catalogue code
        kStarNumberOffset = 23,  // int32, unaligned
    };

    explicit TychoReader(const std::string& path);
    ~TychoReader() override;

    // Whole records of the file (a missing file counts as empty); returns the
    // bytes left over, 0 for a well-formed file.
    std::int64_t RecordCount(std::uint64_t* count);

    // The next record; false at the end of the file, for a short last one or
    // when the read failed (ReadFailed tells which).
    bool ReadRecord();

    int GetRA(std::int32_t* v) { return ReadInt(v, kRAOffset); }
    int GetPmRA(float* v) { return ReadFloat(v, kPmRAOffset); }
    int GetDec(std::int32_t* v) { return ReadInt(v, kDecOffset); }
    int GetPmDec(float* v) { return ReadFloat(v, kPmDecOffset); }
    int GetParallax(std::int16_t* v) { return ReadShort(v, kParallaxOffset); }
    int GetMv(std::int16_t* v) { return ReadShort(v, kMvOffset); }
    int GetMp(std::int16_t* v) { return ReadShort(v, kMpOffset); }
    int GetCatalogue(char* v) { return ReadChar(v, kCatalogueOffset); }
    int GetStarNumber(std::int32_t* v) { return ReadInt(v, kStarNumberOffset); }
};

}  // namespace ktzastroio
}  // namespace ktz

#endif
