/*
 * Checks the two time-difference tables. ET−UT values are interpolated linearly between points,
 * and a TAI−UTC value holds from its point until the next one. Each test builds a table on the
 * sub-module of a CapturingRoot and adds points in any order. It then compares the GetValue code
 * (0 found, 1 below the first point, 2 at or above the last), the value written and the error line
 * the root captured. A failed look-up leaves the output as it was, and empty tables, message texts
 * and PrintTable's layout are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "KTZEtUtData.h"
#include "KTZTaiUtcData.h"
#include "support/CapturingRoot.h"

using ktz::ktzastrodata::KTZEtUtData;
using ktz::ktzastrodata::KTZTaiUtcData;

TEST(KTZEtUtData, InterpolatesBetweenPoints)
{
    CapturingRoot root;
    KTZEtUtData table(&root.sub);
    // Points arrive out of order; the look-ups below only give these values if the table keeps
    // them sorted by MJD.
    table.AddPoint(50010.0, 70.0);
    table.AddPoint(50000.0, 60.0);
    table.AddPoint(50000.0, 99.0);  // dropped: 50000 is taken
    table.AddPoint(NAN, 1.0);       // dropped: no place in the order
    // Two rows remain, so both the repeated MJD and the NaN were rejected.
    EXPECT_EQ(table.Table.size(), 2u);

    // 50004 lies 4/10 of the way from 50000 to 50010, so the value is 60 + 0.4 × (70 − 60) = 64.
    // The last point, 50010, already counts as above the table, and NaN is reported as above the
    // maximum.
    const struct {
        double mjd;
        int code;
        double value;
        const char* line;
    } cases[] = {
        {50004.0, 0, 64.0, ""},
        {50000.0, 0, 60.0, ""},
        {50009.5, 0, 69.5, ""},
        {50010.0, 2, -1.0, "ERROR: KTZModuleEtUtData Time is more then maximum.\n"},
        {49999.0, 1, -1.0, "ERROR: KTZModuleEtUtData Time is less then minimum.\n"},
        {NAN, 2, -1.0, "ERROR: KTZModuleEtUtData Time is more then maximum.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mjd);
        // Preset to -1 so a failed look-up can be seen to leave the output untouched.
        double value = -1.0;
        EXPECT_EQ(table.GetValue(c.mjd, &value), c.code);
        EXPECT_DOUBLE_EQ(value, c.value);
        // Each case expects only its own line, so Take has to return just the text written since
        // the previous call.
        EXPECT_EQ(root.Take(), c.line);
    }
}

TEST(KTZTaiUtcData, StepFunction)
{
    CapturingRoot root;
    KTZTaiUtcData table(&root.sub);
    table.AddPoint(50000.0, 30);
    table.AddPoint(50100.0, 31);
    table.AddPoint(50200.0, 31);
    table.AddPoint(50100.0, 99);  // dropped

    // A time takes the value of the latest point at or before it: 50099.9 still gets 30 and 50100
    // gets 31, and 31 rather than 99 shows the repeat was dropped. The last point, 50200, is
    // already out of range.
    const struct {
        double mjd;
        int code;
        int32_t value;
        const char* line;
    } cases[] = {
        {50099.9, 0, 30, ""},
        {50100.0, 0, 31, ""},
        {50000.0, 0, 30, ""},
        {50199.999, 0, 31, ""},
        {50200.0, 2, -1, "ERROR: KTZModuleTaiUtcData Time is more then maximum.\n"},
        {49999.99, 1, -1, "ERROR: KTZModuleTaiUtcData Time is less then minimum.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mjd);
        int32_t value = -1;
        EXPECT_EQ(table.GetValue(c.mjd, &value), c.code);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(root.Take(), c.line);
    }
}

TEST(KTZTimeTables, EmptyTablesFailAtTheTop)
{
    CapturingRoot root;
    KTZEtUtData etUt(&root.sub);
    KTZTaiUtcData taiUtc(&root.sub);
    double dt;
    int32_t w;
    // With no points, every time counts as above the maximum (code 2) in both table types.
    EXPECT_EQ(etUt.GetValue(50000.0, &dt), 2);
    EXPECT_EQ(taiUtc.GetValue(50000.0, &w), 2);
    EXPECT_EQ(root.Take(),
              "ERROR: KTZModuleEtUtData Time is more then maximum.\n"
              "ERROR: KTZModuleTaiUtcData Time is more then maximum.\n");
    // Code 0 has a fixed text, while codes without one, negative ones included, come back as the
    // number and a newline.
    EXPECT_EQ(etUt.Module->MessageText(0), "No error.\n");
    EXPECT_EQ(taiUtc.Module->MessageText(3), "3\n");
    EXPECT_EQ(etUt.Module->MessageText(-1), "-1\n");
}

TEST(KTZTimeTables, PrintTable)
{
    CapturingRoot root;
    KTZEtUtData etUt(&root.sub);
    etUt.AddPoint(50010.0, 70.25);
    etUt.AddPoint(50000.0, 60.0);
    std::ostringstream os;
    // Default float format at precision 3 prints 50000 as 5e+04; rows come out in MJD order, not
    // insertion order.
    os.precision(3);
    // PrintTable returns the stream so output can be chained after it; the block ends with an
    // empty line.
    etUt.PrintTable(os) << "|";
    EXPECT_EQ(os.str(),
              "-------------- EtUtData begin ---------------\n"
              "5e+04 60\n"
              "5e+04 70.2\n"
              "-------------- EtUtData end ---------------\n\n|");

    KTZTaiUtcData taiUtc(&root.sub);
    std::ostringstream empty;
    // An empty table still prints its begin and end lines.
    taiUtc.PrintTable(empty);
    EXPECT_EQ(empty.str(),
              "-------------- TaiUtcData begin ---------------\n"
              "-------------- TaiUtcData end ---------------\n\n");
    taiUtc.AddPoint(57754.0, 37);
    std::ostringstream one;
    // Fixed format at precision 1 prints the MJD as 57754.0, while the integer offset prints
    // plain.
    one << std::fixed;
    one.precision(1);
    taiUtc.PrintTable(one);
    EXPECT_EQ(one.str(),
              "-------------- TaiUtcData begin ---------------\n"
              "57754.0 37\n"
              "-------------- TaiUtcData end ---------------\n\n");
}
