#ifndef QVREADSITESDATA_H
#define QVREADSITESDATA_H

#include <array>
#include <set>
#include <string>

#include "KTZIStrFile.h"
#include "QVData.h"
#include "QVModuleSitesDataReader.h"

namespace ktz {
namespace ktzquorvel {

// Reader of the sites file into the site collection. Lines that are empty or
// begin with "#" are skipped; every other line holds 14 fields separated by
// white space: name, e-mail text, report file types, sort keys, longitude
// (east positive) and geodetic latitude in degrees, then the eight limits
// (QVPos, in file order). Lines are numbered from 1, skipped ones included.
class QVReadSitesData {
public:
    static const std::size_t kFieldCount = 14;
    using Fields = std::array<std::string, kFieldCount>;

    // Results of ParseAngle.
    enum { kAngleOk = 0, kNotANumber = 1, kBadMarkers = 2, kBadDegrees = 3, kBadMinutes = 4,
           kBadSeconds = 5 };

    // The file stays closed until Read.
    QVReadSitesData(QVSitesDataReaderSubModule* parent, const std::string& path);
    virtual ~QVReadSitesData();

    QVReadSitesData(const QVReadSitesData&) = delete;
    QVReadSitesData& operator=(const QVReadSitesData&) = delete;

    // Reads the whole file into data's site collection (created empty when
    // missing). 0 success; 1 the file cannot be opened; 2 a bad site line or
    // a failed read of the file, reading stopped there (the sites before it
    // are kept).
    int Read(QVData* data);

    // Turns one site line into a site at the head of the collection: 0; 3 not
    // exactly 14 fields; 8-19 the code of the first unreadable field. A site
    // whose name an earlier site of this reader has is skipped with a
    // warning (0): its reports would replace the earlier site's.
    int ParseSite(QVPosData* sites, const std::string& line, int lineNumber);

    // True when the line holds exactly 14 white-space-separated fields.
    static bool SplitSiteLine(const std::string& line, Fields& fields);

    // An angle in degrees: a decimal number, or degrees, minutes and seconds
    // each followed by its marker, the letter o, "'" and '"' (in this order).
    // Returns one of the results above; degrees is set only on kAngleOk.
    static int ParseAngle(const std::string& field, float* degrees);

private:
    QVModuleSitesDataReader* pModule;
    ktzlib::KTZIStrFile* pFile;
    // Names of the sites added, which name their report files.
    std::set<std::string> siteNames;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
