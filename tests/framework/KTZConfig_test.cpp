/*
 * Checks KTZConfig. AddParameter declares a name with a type, refusing a bad type with 1 and a
 * name already declared with 2. AddInteger, AddDouble and AddString keep values by type, whether
 * or not the name was declared. The Get methods return 0 and fill their output only for an exact
 * name in their own type's values; otherwise they return 1 and leave the output as it was. The
 * value added last for a name is the one returned.
 */
#include <gtest/gtest.h>

#include <string>

#include "KTZConfig.h"

using ktz::ktzlib::KTZConfig;

namespace {

TEST(KTZConfigTest, DeclarationsRefuseBadTypeAndSecondDeclaration) {
    KTZConfig config;
    // Type 3 is refused with 1 and leaves no declaration behind.
    EXPECT_EQ(config.AddParameter("Bad", 3), 1);
    // -1 converted to unsigned is the largest unsigned value, and it is refused like 3.
    EXPECT_EQ(config.AddParameter("Negative", static_cast<unsigned int>(-1)), 1);
    EXPECT_EQ(config.FindParameter("Bad"), nullptr);
    EXPECT_EQ(config.FindParameter("Negative"), nullptr);

    EXPECT_EQ(config.AddParameter("ScanStep", 0), 0);
    // A second declaration fails with 2 whatever type it asks for, and the first declaration's
    // type 0 stays.
    EXPECT_EQ(config.AddParameter("ScanStep", 0), 2);
    EXPECT_EQ(config.AddParameter("ScanStep", 1), 2);
    ASSERT_NE(config.FindParameter("ScanStep"), nullptr);
    EXPECT_EQ(config.FindParameter("ScanStep")->GetType(), 0u);
    EXPECT_EQ(config.AddParameter("MaxMv", 1), 0);
    EXPECT_EQ(config.FindParameter("MaxMv")->GetType(), 1u);
    EXPECT_EQ(config.FindParameter("ScanStep")->GetType(), 0u);
}

TEST(KTZConfigTest, ValuesAreFoundByExactNameInTheirOwnList) {
    KTZConfig config;
    config.AddParameter("StartYear", 0);
    EXPECT_FALSE(config.HasValue("StartYear"));  // declared, no value yet
    config.AddInteger("StartYear", 2010);
    config.AddDouble("ExtraRadius", 2.5);
    config.AddString("AstOrbFilePath", "orbits.dat");  // undeclared names are kept too

    int year = -1;
    EXPECT_EQ(config.GetInteger("StartYear", year), 0);
    EXPECT_EQ(year, 2010);
    // Names match exactly: another case, a prefix, a longer name and the empty name all find
    // nothing.
    for (const char* other : {"startyear", "Start", "StartYearX", ""}) {
        int untouched = 7;
        EXPECT_EQ(config.GetInteger(other, untouched), 1) << other;
        EXPECT_EQ(untouched, 7);
        EXPECT_FALSE(config.HasValue(other)) << other;
    }
    int fromDouble = 7;
    // A name held as a double is not converted for GetInteger, so the lookup fails and the output
    // keeps 7.
    EXPECT_EQ(config.GetInteger("ExtraRadius", fromDouble), 1);
    EXPECT_EQ(fromDouble, 7);
    double radius = 0.0;
    EXPECT_EQ(config.GetDouble("ExtraRadius", radius), 0);
    EXPECT_EQ(radius, 2.5);
    std::string path = "previous";
    EXPECT_EQ(config.GetString("AstOrbFilePath", path), 0);
    EXPECT_EQ(path, "orbits.dat");
    // GetString looks only among strings, so the double's name fails and path keeps its last
    // value.
    EXPECT_EQ(config.GetString("ExtraRadius", path), 1);
    EXPECT_EQ(path, "orbits.dat");

    EXPECT_TRUE(config.HasValue("StartYear"));
    EXPECT_TRUE(config.HasValue("ExtraRadius"));
    EXPECT_TRUE(config.HasValue("AstOrbFilePath"));
    EXPECT_EQ(config.FindInteger("ExtraRadius"), nullptr);
    ASSERT_NE(config.FindDouble("ExtraRadius"), nullptr);
    EXPECT_EQ(config.FindDouble("ExtraRadius")->GetType(), 1u);
    ASSERT_NE(config.FindString("AstOrbFilePath"), nullptr);
    EXPECT_EQ(config.FindString("AstOrbFilePath")->GetType(), 2u);
}

TEST(KTZConfigTest, LastAddedValueWins) {
    KTZConfig config;
    // Of two values added for one name, the later one is returned.
    config.AddInteger("ScanStep", 1);
    config.AddInteger("ScanStep", 2);
    config.AddString("Path", "a");
    config.AddString("Path", "b");
    int step = 0;
    std::string path;
    EXPECT_EQ(config.GetInteger("ScanStep", step), 0);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(config.GetString("Path", path), 0);
    EXPECT_EQ(path, "b");
}

}  // namespace
