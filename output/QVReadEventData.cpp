/*
 * Reads the binary events file back into the run. Read opens the file, takes its size as the byte
 * budget in bytesLeft, has ReadHeader check the magic and version and give N, then calls ReadEvent
 * N times. Every field goes through ReadBytes, which refuses any read beyond bytesLeft and deducts
 * what it reads. The typed readers built on it assemble little-endian values, so the host's byte
 * order does not matter. Records outside the date window are read in full but only counted in
 * dropped, not added.
 */
#include "QVReadEventData.h"

#include <cstring>
#include <vector>

#include "KTZIBinFile.h"
#include "QVData.h"
#include "QVEventData.h"
#include "QVModuleEventDataReader.h"

namespace ktz {
namespace ktzquorvel {

namespace {

// Message codes of QVModuleEventDataReader.
enum {
    kOpenFailed = 1,
    kReadError = 2,
    kWrongDescriptor = 3,
    kWrongVersion = 4,
    kHeaderInfo = 5,
    kHeaderFailed = 6,
    kEventFailed = 7,
    kStartInfo = 8,
    kDoneInfo = 9,
    kProgressMark = 10,
    kProgressEnd = 11,
};

// A progress mark after every this many records.
const int kProgressStep = 10000;

}  // namespace

// Only allocates the message module and the file object; the file itself is first opened by Read.
QVReadEventData::QVReadEventData(ktzlib::KTZSubModule* parent, const std::string& path)
    : pModule(new QVModuleEventDataReader(parent)),
      pFile(new ktzlib::KTZIBinFile(path)),
      bytesLeft(0),
      dropped(0)
{
}

QVReadEventData::~QVReadEventData()
{
    // Deletes the two objects this reader allocated; copying is deleted, so no other reader shares
    // them.
    delete pModule;
    delete pFile;
}

int QVReadEventData::Read(QVData* data)
{
    QVEventData* events = data->GetEventData();
    if (!pFile->Open()) {
        pModule->Error(kOpenFailed, pFile->FailureText() + "\n", nullptr);
        return kOpenFailed;
    }
    // An unknown size leaves bytesLeft at 0, so the first ReadBytes refuses and the header fails
    // with a read error.
    if (!pFile->GetSize(bytesLeft)) {
        bytesLeft = 0;
    }
    int count = 0;
    if (ReadHeader(count) != 0) {
        pModule->Error(kHeaderFailed, "", nullptr);
        pFile->Close();
        return kHeaderFailed;
    }
    double windowStart = 0.0;
    double windowEnd = 0.0;
    std::string windowText;
    DateWindow(*pModule, windowStart, windowEnd, windowText);
    pModule->Info(kStartInfo,
                  std::to_string(count) + " records. Start data " + windowText,
                  nullptr);

    int result = 0;
    int added = 0;
    // A negative N from the header makes this loop run no times.
    for (int i = 0; i < count; ++i) {
        if (ReadEvent(events, added, windowStart, windowEnd) != 0) {
            pModule->Error(kEventFailed, "", nullptr);
            result = kEventFailed;
            break;
        }
        // i starts at 0, so the first record already gives a mark; 25000 records give marks at 0,
        // 10000 and 20000.
        if (i % kProgressStep == 0) {
            pModule->Message(kProgressMark, "", nullptr);
        }
    }
    // Reached also after a failed record, so the progress line is ended and the count of records
    // added so far is reported before the error code is returned.
    pModule->Message(kProgressEnd, "", nullptr);
    pModule->Info(kDoneInfo, std::to_string(added) + " records.\n", nullptr);
    pFile->Close();
    return result;
}

int QVReadEventData::ReadHeader(int& count)
{
    std::uint64_t magic = 0;
    // The magic is checked before anything else, so a file of another kind fails as a wrong
    // descriptor rather than on a length taken from its bytes.
    if (!ReadInt(magic, 4)) {
        pModule->Error(kReadError, "", nullptr);
        return kReadError;
    }
    if (magic != kMagic) {
        pModule->Error(kWrongDescriptor, "", nullptr);
        return kWrongDescriptor;
    }
    std::string identity;
    std::int32_t version = 0;
    if (!ReadText(identity) || !ReadInt32(version)) {
        pModule->Error(kReadError, "", nullptr);
        return kReadError;
    }
    if (version != kVersion) {
        pModule->Error(kWrongVersion, "", nullptr);
        return kWrongVersion;
    }
    std::int32_t records = 0;
    if (!ReadInt32(records)) {
        pModule->Error(kReadError, "", nullptr);
        return kReadError;
    }
    count = records;
    pModule->Info(kHeaderInfo,
                  "Program " + identity + " version " + std::to_string(version) +
                      " records number " + std::to_string(records) + ".\n",
                  nullptr);
    return 0;
}

int QVReadEventData::ReadEvent(QVEventData* events, int& added, double windowStart,
                               double windowEnd)
{
    std::int32_t asteroidNumber = 0;
    std::string name;
    double head[9];  // Diameter .. A
    std::uint64_t catalogue = 0;
    std::int32_t starNumber = 0;
    std::uint64_t starMv = 0;
    std::uint64_t degreeBits = 0;
    if (!(ReadInt32(asteroidNumber) && ReadText(name) && ReadDoubles(head, 9) &&
          ReadInt(catalogue, 1) && ReadInt32(starNumber) && ReadInt(starMv, 2) &&
          ReadInt(degreeBits, 2))) {
        return 1;
    }
    // The two bytes are read unsigned and reinterpreted as int16, so 0xFFFF gives -1, which the
    // check below refuses.
    const int degree = static_cast<std::int16_t>(degreeBits);
    const std::int64_t coefficients = static_cast<std::int64_t>(degree) + 1;
    // Checked before the vectors are allocated: the three coefficient blocks need 24 bytes per
    // coefficient plus the fixed tail of the record, and a degree asking for more than the file
    // has left cannot belong to a whole record.
    if (degree < 0 || 24 * coefficients + kRecordTailBytes > bytesLeft) {
        return 1;
    }
    std::vector<double> chebX(coefficients);
    std::vector<double> chebY(coefficients);
    std::vector<double> chebZ(coefficients);
    double etMinusUt = 0.0;
    double beginOccTime = 0.0;
    double endOccTime = 0.0;
    std::int32_t axisOnEarth = 0;
    double tail[9];  // MaxDuration .. Uncertainty
    if (!(ReadDoubles(chebX.data(), degree + 1) && ReadDoubles(chebY.data(), degree + 1) &&
          ReadDoubles(chebZ.data(), degree + 1) && ReadDouble(etMinusUt) &&
          ReadDouble(beginOccTime) && ReadDouble(endOccTime) && ReadInt32(axisOnEarth) &&
          ReadDoubles(tail, 9))) {
        return 1;
    }
    // A record outside the window has already been read in full, so the file stands at the next
    // record either way.
    if (!IsInDateWindow(windowStart, windowEnd, beginOccTime, endOccTime)) {
        ++dropped;
        return 0;
    }
    events->AddEvent(asteroidNumber, name, static_cast<std::uint8_t>(catalogue), starNumber,
                     static_cast<std::int16_t>(starMv), head[0], head[1], head[2], head[3],
                     head[4], head[5], head[6], head[7], head[8],
                     static_cast<std::int16_t>(degree), chebX.data(), chebY.data(),
                     chebZ.data(), etMinusUt, beginOccTime, endOccTime, axisOnEarth, tail[0],
                     tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7], tail[8]);
    ++added;
    return 0;
}

// The bound on bytesLeft is tested first, so a request beyond the file fails without touching the
// file; bytesLeft shrinks only after a successful read.
bool QVReadEventData::ReadBytes(void* buffer, std::int64_t count)
{
    if (count > bytesLeft ||
        !pFile->Read(static_cast<char*>(buffer), static_cast<std::uint32_t>(count))) {
        return false;
    }
    bytesLeft -= count;
    return true;
}

bool QVReadEventData::ReadInt(std::uint64_t& value, int size)
{
    unsigned char bytes[8];
    if (!ReadBytes(bytes, size)) {
        return false;
    }
    // UnpackLE assembles the first size bytes, least significant first, into value.
    value = UnpackLE(bytes, size);
    return true;
}

bool QVReadEventData::ReadInt32(std::int32_t& value)
{
    std::uint64_t bits = 0;
    if (!ReadInt(bits, 4)) {
        return false;
    }
    // Only the low 32 bits are kept and read as signed, so 0xFFFFFFFF gives -1.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

bool QVReadEventData::ReadDouble(double& value)
{
    std::uint64_t bits = 0;
    if (!ReadInt(bits, 8)) {
        return false;
    }
    // A bit copy of the assembled pattern, so the double has exactly the bits stored in the file.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool QVReadEventData::ReadDoubles(double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!ReadDouble(values[i])) {
            return false;
        }
    }
    return true;
}

bool QVReadEventData::ReadText(std::string& text)
{
    std::int32_t length = 0;
    // The bound comes before the string is sized: a length of 2000000000 with 500 bytes left
    // returns false with no allocation.
    if (!ReadInt32(length) || length < 0 || length > bytesLeft) {
        return false;
    }
    text.assign(static_cast<std::size_t>(length), '\0');
    // An empty text needs no read and no pointer into the empty string.
    return length == 0 || ReadBytes(&text[0], length);
}

}  // namespace ktzquorvel
}  // namespace ktz
