// The configuration keys in key order: the order of declaration, of the root
// module's fields and status words, and of the parameter report.
//
// QV_CONFIG_KEYS(X) expands X(name, type, default value, report format) once
// per key. type is Int, Double or String (QV_KEY_TYPE_* gives the C++ type,
// QV_KEY_CODE_* the declaration code). The report format is Plain, or Orbit
// for the configured orbit's elements (8 decimals in 12 columns).
#ifndef QVCONFIGKEYS_H
#define QVCONFIGKEYS_H

#include <limits>
#include <string>

// A key's type token is pasted onto these, so QVModuleAppl's field and QVConfig's getter parameter
// for that key are always declared with the same C++ type.
#define QV_KEY_TYPE_Int int
#define QV_KEY_TYPE_Double double
#define QV_KEY_TYPE_String std::string

// QVConfig's constructor passes these declaration codes to AddParameter along with each key's
// name. A new type token needs an entry here, in QV_KEY_TYPE_* and in QVConfig.cpp's
// QV_KEY_LOOKUP_*, or the expansion fails to compile.
#define QV_KEY_CODE_Int 0u
#define QV_KEY_CODE_Double 1u
#define QV_KEY_CODE_String 2u

// numeric_limits<double>::min() is the smallest positive normalized double, so MinA and
// MinDiameter default to a value just above zero rather than a negative one. MaxA, MaxDiameter and
// MaxMv default to the largest finite double.
#define QV_DOUBLE_MIN (std::numeric_limits<double>::min())
#define QV_DOUBLE_MAX (std::numeric_limits<double>::max())
// This is EndAsteroidNumber's default: the largest int, unless a configuration file gives the key.
#define QV_INT_MAX (std::numeric_limits<int>::max())

// One entry, e.g. X(StartYear, Int, 2004, Plain), yields the field int StartYear set to 2004, the
// index kKeyStartYear, the getter GetStartYear(int*) and a FormatPlain report line. The fields are
// declared in this order, so it is also the order of the root's member initializers. The default
// must convert to the key's type. The format token must be Plain or Orbit, since it is pasted onto
// Format.
#define QV_CONFIG_KEYS(X)                                 \
    X(AstOrbFilePath, String, "astorb.dat", Plain)        \
    X(StarCatalogFilePath, String, "Tycho2.dat", Plain)   \
    X(JPLEphemFilePath, String, "unxp2000.405", Plain)    \
    X(StartYear, Int, 2004, Plain)                        \
    X(StartMonth, Int, 1, Plain)                          \
    X(StartDay, Int, 1, Plain)                            \
    X(EndYear, Int, 2005, Plain)                          \
    X(EndMonth, Int, 1, Plain)                            \
    X(EndDay, Int, 1, Plain)                              \
    X(AsteroidNumber, Int, 0, Plain)                      \
    X(IfOneStar, Int, 0, Plain)                           \
    X(RA_Hour, Int, 0, Plain)                             \
    X(RA_Min, Int, 0, Plain)                              \
    X(RA_Sec, Double, 0.0, Plain)                         \
    X(Dec_Deg, Int, 0, Plain)                             \
    X(Dec_Min, Int, 0, Plain)                             \
    X(Dec_Sec, Double, 0.0, Plain)                        \
    X(pmRA, Double, 0.0, Plain)                           \
    X(pmDec, Double, 0.0, Plain)                          \
    X(OneStarCatalog, Int, 0, Plain)                      \
    X(OneStarMv, Double, 0.0, Plain)                      \
    X(OneStarParallax, Double, 0.0, Plain)                \
    X(ScanStep, Int, 1440, Plain)                         \
    X(IfExtraRadius, Int, 0, Plain)                       \
    X(ExtraRadius, Double, 3.0, Plain)                    \
    X(ET_UT, Double, 65.877347, Plain)                    \
    X(UT_UTC, Double, 0.0, Plain)                         \
    X(MinA, Double, QV_DOUBLE_MIN, Plain)                 \
    X(MaxA, Double, QV_DOUBLE_MAX, Plain)                 \
    X(MinDiameter, Double, QV_DOUBLE_MIN, Plain)          \
    X(MaxDiameter, Double, QV_DOUBLE_MAX, Plain)          \
    X(IfOneAsteroid, Int, 0, Plain)                       \
    X(ObservationEpoch, Double, 0.0, Plain)               \
    X(OrbitM, Double, 0.0, Orbit)                         \
    X(OrbitW, Double, 0.0, Orbit)                         \
    X(OrbitO, Double, 0.0, Orbit)                         \
    X(OrbitI, Double, 0.0, Orbit)                         \
    X(OrbitE, Double, 0.0, Orbit)                         \
    X(OrbitA, Double, 0.0, Orbit)                         \
    X(OutputType, Int, 0, Plain)                          \
    X(InputEventsFilePath, String, "results.bin", Plain)  \
    X(OutputEventsFilePath, String, "results.bin", Plain) \
    X(SitesFilePath, String, "Sites.txt", Plain)          \
    X(CalculationMode, Int, 1, Plain)                     \
    X(IfMySQL, Int, 0, Plain)                             \
    X(IfPicture, Int, 0, Plain)                           \
    X(IfPath, Int, 1, Plain)                              \
    X(SunElev, Double, 0.0, Plain)                        \
    X(MaxMv, Double, QV_DOUBLE_MAX, Plain)                \
    X(UpdatesFilePath, String, "Updates.txt", Plain)      \
    X(UpdatesExpirePeriod, Int, 730, Plain)               \
    X(StartAsteroidNumber, Int, 1, Plain)                 \
    X(EndAsteroidNumber, Int, QV_INT_MAX, Plain)          \
    X(StartSQLNumber, Int, 1, Plain)

#endif
