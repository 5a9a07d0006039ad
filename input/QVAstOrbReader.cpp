/*
 * Reads asteroid orbit lines from the file into the asteroid table that QVData holds. Read opens
 * the file and chooses a mode: a nonzero configured asteroid number reads that one line, otherwise
 * the configured range is read. Each mode seeks to a 0-based record index and passes every line it
 * reads to ReadAsteroid. ReadAsteroid parses every column, drops a line that lacks a required
 * element, and fills in a missing diameter from the absolute magnitude. A matching orbit update,
 * and then the configured orbit, may replace the elements before the angles are turned into
 * radians. UpdatesNumber is reset on each Read and counts the lines whose elements came from an
 * update.
 */
#include "QVAstOrbReader.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "KTZAngle.h"
#include "KTZDateTime.h"
#include "KTZMathConst.h"
#include "QVLineFields.h"

namespace ktz {
namespace ktzquorvel {

namespace {
using namespace ktzastroio;
using M = QVModuleAstOrbReader;

// Record indices 0, 1000, 2000 and so on each get a progress mark.
const int kRecordsPerMark = 1000;
// Diameter in km from the absolute magnitude H: 10^(3.52 - 0.2 H).
const double kDiameterLogAtH0 = 3.52;
// For H = 15 the exponent is 3.52 - 0.2 × 15 = 0.52, which gives a diameter of about 3.31 km.
const double kDiameterLogPerMag = 0.2;

// Without any of these a line gives no orbit.
const AstOrbField kRequired[] = {kAstOrbEpochYear,      kAstOrbEpochMonth,   kAstOrbEpochDay,
                                 kAstOrbMeanAnomaly,    kAstOrbPericenter,   kAstOrbNodeLongitude,
                                 kAstOrbInclination,    kAstOrbEccentricity, kAstOrbSemimajorAxis};
}  // namespace

// The reader owns Module and deletes it in the destructor. Copying is deleted so that Module is
// never freed twice.
QVAstOrbReader::QVAstOrbReader(ktzlib::KTZSubModule* parent, const std::string& path)
    : AstOrbReader(path), Module(new QVModuleAstOrbReader(parent)), UpdatesNumber(0)
{
}

QVAstOrbReader::~QVAstOrbReader()
{
    // Module was made with new in the constructor and nothing else frees it.
    delete Module;
}

int QVAstOrbReader::Read(QVData* data)
{
    // The table is sized from the file's length.
    if (!OpenRegularFile()) {
        Module->Error(M::kCantOpen, FailureText() + "\n", nullptr);
        return M::kCantOpen;
    }
    // records starts at 0 and the range mode caps its table size with it.
    std::int64_t records = 0;
    // A file length that is no whole number of records only raises a warning. The read goes on
    // with whatever count records holds.
    if (RecordCount(&records) != 0) Module->FieldWarning(M::kWrongFileLength, "", nullptr);
    // The run driver's updates step has made the collection; an absent one is empty.
    QVUpdateData* updates = data->GetUpdateData();

    UpdatesNumber = 0;
    // A nonzero asteroid number selects the one-line mode, and zero selects the configured range.
    const int asteroidNumber = Module->GetAsteroidNumber();
    const int result = asteroidNumber != 0 ? ReadOneAsteroid(data, updates, asteroidNumber)
                                           : ReadRange(data, updates, records);
    // The count is printed after every Read that opened the file, including one that failed later.
    std::cout << "INFO: UpdatesNumber = " << UpdatesNumber << "\n" << std::flush;
    Close();
    return result;
}

int QVAstOrbReader::ReadOneAsteroid(QVData* data, QVUpdateData* updates, int asteroidNumber)
{
    Module->Info(M::kStartOne, "", nullptr);
    // The table in the one-line mode is sized for a single asteroid.
    QVAstOrbData* asteroids = data->GetAstOrbData(1);
    // Asteroid numbers start at 1 and record indices at 0, so asteroid 1 is record 0. Widening to
    // 64 bits before subtracting keeps a negative number negative, and the seek rejects it.
    const std::int64_t index = static_cast<std::int64_t>(asteroidNumber) - 1;
    int result = 0;
    if (index < 0 || !SeekRecord(static_cast<int>(index))) {
        Module->Error(M::kSeekError, "", nullptr);
        result = M::kSeekError;
    } else if (!ReadLine()) {
        Module->Error(M::kReadError, ReadErrorText(*this, index + 1), nullptr);
        result = M::kReadError;
    } else {
        ReadAsteroid(asteroids, updates, static_cast<int>(index));
        // Its progress mark, if any, gets a line of its own.
        if (index % kRecordsPerMark == 0) Module->Message(M::kEndOfMarks, "", nullptr);
    }
    Module->Info(M::kDoneOne, "", nullptr);
    return result;
}

int QVAstOrbReader::ReadRange(QVData* data, QVUpdateData* updates, std::int64_t records)
{
    const std::int64_t first = Module->GetStartAsteroidNumber();
    const std::int64_t last = Module->GetEndAsteroidNumber();
    // No more lines can be read than the file holds: a start at 0 or below
    // (which fails to seek) must not size the table beyond the file.
    const std::int64_t wanted =
        std::min(std::max<std::int64_t>(std::min(records, last) - first + 1, 0), records);
    QVAstOrbData* asteroids = data->GetAstOrbData(static_cast<std::uint32_t>(wanted));
    Module->Info(M::kStart, std::to_string(records) + " records.\n", nullptr);

    std::int64_t k = 0;
    int result = 0;
    // A start at 0 or below is rejected here, before it is narrowed to int for the seek.
    if (first - 1 < 0 || !SeekRecord(static_cast<int>(first - 1))) {
        // Nothing is read, but the read still closes as an empty one.
        Module->Error(M::kSeekError, "", nullptr);
        result = M::kSeekError;
    } else {
        // The loop stops after wanted lines or at the end or failure of the file. ReadAsteroid's
        // result is ignored, so lines it drops or refuses still count in k.
        while (k < wanted && ReadLine()) {
            // ReadAsteroid gets the record index, which it uses for progress marks and for the
            // line number in its warnings.
            ReadAsteroid(asteroids, updates, static_cast<int>(first - 1 + k));
            ++k;
        }
        // A failed read of the file is no early end of it.
        if (ReadFailed()) {
            result = M::kReadError;
            Module->Error(result, ReadErrorText(*this, first + k), nullptr);
        } else if (k != wanted) {
            // Reading fewer lines than wanted means the file ended early.
            Module->FieldWarning(M::kWrongAsteroidsNumber, "", nullptr);
        }
    }
    // The run of progress marks is closed even when the seek failed.
    Module->Message(M::kEndOfMarks, "", nullptr);
    Module->Info(M::kDone, std::to_string(k) + " records.\n", nullptr);
    return result;
}

int QVAstOrbReader::ReadAsteroid(QVAstOrbData* asteroids, QVUpdateData* updates, int r)
{
    // Every column is read, in column order, and reported when it fails.
    int intValue[kAstOrbFieldCount] = {};
    double doubleValue[kAstOrbFieldCount] = {};
    bool failed[kAstOrbFieldCount] = {};
    std::string name, unusedText;
    for (int f = 0; f < kAstOrbFieldCount; ++f) {
        const AstOrbField field = static_cast<AstOrbField>(f);
        int rc = 0;
        switch (kAstOrbColumns[f].type) {
            case AstOrbFieldType::Int: rc = ReadColumn(field, &intValue[f]); break;
            case AstOrbFieldType::Double: rc = ReadColumn(field, &doubleValue[f]); break;
            case AstOrbFieldType::String:
                // Only the name text is kept; every other string column is parsed into a
                // throwaway.
                rc = ReadColumn(field, field == kAstOrbAsteroidName ? &name : &unusedText);
                break;
        }
        if (rc != 0) {
            failed[f] = true;
            intValue[f] = 0;
            doubleValue[f] = 0.0;
            // The warning code is kFirstColumn plus the column index. Column 0 (the asteroid id)
            // gives 15, which matches the column texts of QVModuleAstOrbReader.
            Module->FieldWarning(M::kFirstColumn + f,
                                 LineNumberText(static_cast<std::int64_t>(r) + 1), nullptr);
        }
    }
    // The mark is made before the required check, so dropped lines still make one.
    if (r % kRecordsPerMark == 0) Module->Message(M::kProgress, "", nullptr);

    // The first missing required column drops the line and raises one warning.
    for (AstOrbField field : kRequired) {
        if (failed[field]) {
            Module->FieldWarning(M::kNotEnoughData, "", nullptr);
            return 1;
        }
    }

    const std::int32_t number = intValue[kAstOrbAsteroidId];
    if (failed[kAstOrbAsteroidName]) name = "NoName";
    const double brightness = doubleValue[kAstOrbBrightness];
    const double slope = doubleValue[kAstOrbSlope];
    double uncertaintyArcsec = doubleValue[kAstOrbCeu];
    // The date is taken at midnight and turned into an MJD.
    double epoch = ktzmathlib::MjdFromDate(intValue[kAstOrbEpochYear], intValue[kAstOrbEpochMonth],
                                           intValue[kAstOrbEpochDay], 0, 0, 0.0);
    double m = doubleValue[kAstOrbMeanAnomaly], w = doubleValue[kAstOrbPericenter];
    double o = doubleValue[kAstOrbNodeLongitude], i = doubleValue[kAstOrbInclination];
    double e = doubleValue[kAstOrbEccentricity], a = doubleValue[kAstOrbSemimajorAxis];

    double diameterKm = doubleValue[kAstOrbDiameter];
    // A diameter is derived only when its column failed; a diameter of 0 read from the file is
    // kept.
    if (failed[kAstOrbDiameter]) {
        if (!failed[kAstOrbBrightness]) {
            diameterKm = std::pow(10.0, kDiameterLogAtH0 - kDiameterLogPerMag * brightness);
        } else {
            Module->FieldWarning(M::kNoDiameterAndBrightness, "", nullptr);
            diameterKm = 0.0;
        }
    }

    // Number 0, from a failed or zero id column, skips the update look-up.
    if (number != 0) {
        // FindUpdate gets the file epoch minus the expiry period in days. For example, epoch 60000
        // and a period of 30 give 59970.
        const double leastEpoch = epoch - Module->GetUpdatesExpirePeriod();
        const QVUpdate* update = updates->FindUpdate(number, leastEpoch);
        if (update != nullptr) {
            epoch = update->Epoch;
            m = update->M;
            w = update->W;
            o = update->O;
            i = update->I;
            e = update->E;
            a = update->A;
            // The larger ellipse axis becomes the uncertainty in arcseconds. If that larger value
            // is 0, the file's value stays.
            const double sizeArcsec = std::max(update->Major, update->Minor);
            if (sizeArcsec != 0.0) uncertaintyArcsec = sizeArcsec;
            ++UpdatesNumber;
        }
    }

    const int oneAsteroid = Module->GetIfOneAsteroid();
    // The configured orbit wins over both the file and any update when the option is on and one of
    // three holds: the line's number matches it, the one-line mode is in use, or the range is a
    // single asteroid.
    if (oneAsteroid != 0 &&
        (oneAsteroid == number || Module->GetAsteroidNumber() != 0 ||
         Module->GetStartAsteroidNumber() == Module->GetEndAsteroidNumber())) {
        epoch = Module->GetObservationEpoch();
        m = Module->GetOrbitM();
        w = Module->GetOrbitW();
        o = Module->GetOrbitO();
        i = Module->GetOrbitI();
        e = Module->GetOrbitE();
        a = Module->GetOrbitA();
    }

    using ktzmathlib::kRadPerDeg;
    // The arcseconds go in as the seconds of a DMS angle, and the degrees are then turned into
    // radians.
    const double uncertaintyRad = ktzmathlib::DegreesFromDms(0, 0, uncertaintyArcsec) * kRadPerDeg;
    // Only the four angles are converted. e, a, diameter, brightness and slope are stored as they
    // are.
    if (asteroids->AddAsteroid(number, name, epoch, m * kRadPerDeg, w * kRadPerDeg, o * kRadPerDeg,
                               i * kRadPerDeg, e, a, diameterKm, brightness, slope,
                               uncertaintyRad) == nullptr) {
        // A null result means the table has no room left, and ReadAsteroid returns 2.
        Module->FieldWarning(M::kTooManyAsteroids, "", nullptr);
        return 2;
    }
    return 0;
}

}  // namespace ktzquorvel
}  // namespace ktz
