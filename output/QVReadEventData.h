#ifndef QVREADEVENTDATA_H
#define QVREADEVENTDATA_H

#include <cstdint>
#include <string>

#include "QVAbsEventDataIO.h"

namespace ktz {
namespace ktzlib {
class KTZIBinFile;
class KTZSubModule;
}  // namespace ktzlib

namespace ktzquorvel {

class QVData;
class QVEventData;
class QVModuleEventDataReader;

// Reads an events file written by an earlier run and adds the events that
// overlap the configured date window to the run's event collection.
//
// Layout (little-endian, no padding; a text is an int32 length and its bytes):
//   header   uint32 magic 0x0F0F0F0F, text identity of the writing program,
//            int32 version 1, int32 N
//   N records, K the name length and n the Chebyshev degree:
//     int32 AsteroidNumber, text AsteroidName (K bytes),
//     double Diameter, AngularUncertainty, ObservationEpoch, M, W, O, I, E, A,
//     uint8 Catalogue, int32 StarNumber, int16 StarMv, int16 ChebDegree n,
//     double ChebX[n+1], ChebY[n+1], ChebZ[n+1],
//     double EtMinusUt, BeginOccTime, EndOccTime, int32 AxisOnEarth,
//     double MaxDuration, StarRA, StarDec, MoonPhase, SunDistance,
//     MoonDistance, AsteroidMagnitude, Drop, Uncertainty
//   (189 + K + 24(n+1) bytes a record).
//
// A length or degree read from the file is refused when it is negative or
// asks for more bytes than the file has left, so a damaged file can neither
// make the reader allocate without bound nor read past its end.
class QVReadEventData : public QVAbsEventDataIO {
public:
    // parent: the application's QVEventDataReaderSubModule. Opens nothing.
    QVReadEventData(ktzlib::KTZSubModule* parent, const std::string& path);
    ~QVReadEventData() override;

    QVReadEventData(const QVReadEventData&) = delete;
    QVReadEventData& operator=(const QVReadEventData&) = delete;

    // Returns 0, 1 the file cannot be opened, 6 the header is bad, 7 a record
    // cannot be read (the records before it stay in the collection).
    int Read(QVData* data);
    // Records read and left out, outside the window.
    int DroppedCount() const { return dropped; }

    // Returns 0, 2 read failure, 3 wrong magic, 4 wrong version; N in count.
    int ReadHeader(int& count);
    // One record; added is incremented when it overlaps the window and was
    // added to events, DroppedCount when it does not. Returns 0 when the
    // record was read, 1 when not.
    int ReadEvent(QVEventData* events, int& added, double windowStart, double windowEnd);

private:
    bool ReadBytes(void* buffer, std::int64_t count);
    bool ReadInt(std::uint64_t& value, int size);
    bool ReadInt32(std::int32_t& value);
    bool ReadDouble(double& value);
    bool ReadDoubles(double* values, int count);
    // Length-prefixed text; false also for a length that is negative or
    // beyond what the file has left.
    bool ReadText(std::string& text);
    QVModuleEventDataReader* pModule;
    ktzlib::KTZIBinFile* pFile;
    // Bytes of the open file not yet read: the bound of every length read
    // from it.
    std::int64_t bytesLeft;
    int dropped;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
