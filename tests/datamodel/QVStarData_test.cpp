/*
 * Tests the star table: a fixed number of slots filled by AddStar, a two-dimensional tree over
 * right ascension and declination built by BuildIndex, and FastFindStars. FastFindStars writes the
 * stars strictly inside a box into the caller's array, taking the array's size in count and giving
 * back how many it wrote. A random catalogue checks the query against a linear scan and the tree's
 * own circle search, and a replaced global operator new shows that a query allocates nothing.
 * Small tables cover capacity, strict edges, rebuilds, lookups and catalogue names.
 */
#include "QVStarData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

// Counts the operator-new calls made while a test window is open, to show
// that a query allocates nothing.
namespace {
bool gCounting = false;
long gAllocations = 0;
}  // namespace

// Out of line, so that the compiler does not pair the malloc and free seen
// through inlining with the new and delete expressions of the callers.
__attribute__((noinline)) void* operator new(std::size_t size) {
    // Only calls made while gCounting is set are counted, so the table's setup and gtest's own
    // allocations do not show.
    if (gCounting) ++gAllocations;
    // A zero-byte request still gets its own pointer, by asking malloc for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    // A failed malloc ends in bad_alloc, as a throwing operator new must.
    throw std::bad_alloc();
}
// Both forms of delete hand the memory back to free, matching the malloc in operator new; the
// sized form ignores the size.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using ktz::ktzquorvel::CatalogueName;
using ktz::ktzquorvel::QVStar;
using ktz::ktzquorvel::QVStarData;

const double kPi = 3.141592653589793;
const double kDegree = 0.017453292519943295;
// The exact text FastFindStars prints to standard output when the box holds more stars than count
// allows.
const char* const kTooMany = "WARNING: QVStarData :: FastFindStars: too many stars.\n";

// Bounds in radians, in the argument order of FastFindStars: lower right ascension and
// declination, then upper.
struct Box {
    double raMin, decMin, raMax, decMax;
};

// Stars uniform on the sphere, numbered from 1 in table order.
void FillRandom(QVStarData& table, std::uint32_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> ra(0.0, 2 * kPi);
    // Declination asin(z) with z uniform on [-1, 1] spreads the stars evenly by area, so boxes
    // near the poles hold as many as their area warrants; right ascension lies in [0, 2π).
    std::uniform_real_distribution<double> z(-1.0, 1.0);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Arguments: catalogue, number, Mv, RA, pmRA, Dec, pmDec, Parallax, as the single-star
        // test confirms.
        table.AddStar(1, static_cast<std::int32_t>(i + 1), 900, ra(gen), 0.0f, std::asin(z(gen)),
                      0.0f, 0.0f);
    }
}

// The reference: every star in table order, kept by the same strict inequalities as the query and
// with no wrap of right ascension, so a box reaching below 0 or past 2π holds only the part of [0,
// 2π) it covers.
std::vector<QVStar*> BruteForce(const QVStarData& table, const Box& b) {
    std::vector<QVStar*> found;
    for (std::uint32_t i = 0; i < table.Count; ++i) {
        const QVStar* s = table.Items[i];
        if (b.raMin < s->RA && s->RA < b.raMax && b.decMin < s->Dec && s->Dec < b.decMax)
            found.push_back(table.Items[i]);
    }
    return found;
}

// The query as the index's own two-step form: every star of the tree within
// the diagonal around the centre, in tree order, then the strict box test.
std::vector<QVStar*> CircleThenBox(const QVStarData& table, const Box& b) {
    std::vector<CGLA::Vec2f> keys;
    std::vector<const QVStar*> vals;
    // r2 is the square of the box's full diagonal: a box 0.1 by 0.1 gives r2 = 0.02, the square of
    // a diagonal of about 0.141.
    const double r2 = (b.raMin - b.raMax) * (b.raMin - b.raMax) +
                      (b.decMin - b.decMax) * (b.decMin - b.decMax);
    table.Tree.in_sphere(1, CGLA::Vec2f((b.raMin + b.raMax) / 2, (b.decMin + b.decMax) / 2), r2,
                         keys, vals);
    std::vector<QVStar*> found;
    for (const QVStar* s : vals) {
        if (b.raMin < s->RA && s->RA < b.raMax && b.decMin < s->Dec && s->Dec < b.decMax)
            found.push_back(const_cast<QVStar*>(s));
    }
    return found;
}

// out has one slot beyond capacity, left null, to catch a write past the end; count goes in as the
// capacity and comes back as the number found, and out is cut to that.
std::vector<QVStar*> Query(const QVStarData& table, const Box& b, std::uint32_t capacity,
                           int& result) {
    std::vector<QVStar*> out(capacity + 1, nullptr);
    std::uint32_t count = capacity;
    result = table.FastFindStars(out.data(), count, b.raMin, b.decMin, b.raMax, b.decMax);
    EXPECT_EQ(out[capacity], nullptr) << "wrote beyond the capacity";
    out.resize(count);
    return out;
}

// One catalogue of 100000 stars from seed 2026, built once for the whole suite because its tests
// only read it.
class RandomCatalogue : public testing::Test {
protected:
    static void SetUpTestSuite() {
        table = new QVStarData(100000);
        FillRandom(*table, 100000, 2026);
        // The index is built after every star is added; stars added later are not searched until
        // another build.
        table->BuildIndex();
    }
    static void TearDownTestSuite() { delete table; }
    static QVStarData* table;
};
QVStarData* RandomCatalogue::table = nullptr;

// Random boxes of every size from a day's path to a large field, and boxes
// that touch or cross the poles and 0h: the query returns exactly the stars
// strictly inside, in the tree's order, the same each time.
TEST_F(RandomCatalogue, QueryMatchesBruteForce) {
    std::vector<Box> boxes = {
        {-0.01, -0.5, 0.02, -0.4},                       // across 0h
        {0.0, 0.1, 0.05, 0.2},                           // starting at 0h
        {2 * kPi - 0.05, -0.1, 2 * kPi + 0.05, 0.1},     // across 24h
        {1.0, kPi / 2 - 0.05, 1.3, kPi / 2 + 0.05},      // over the north pole
        {0.0, kPi / 2 - 0.02, 2 * kPi, kPi / 2},         // polar cap
        {3.0, -kPi / 2 - 0.01, 3.5, -kPi / 2 + 0.04},    // over the south pole
        {-kPi, -kPi, 3 * kPi, kPi},                      // beyond the whole sky
        {1.0, 0.2, 1.0 + 0.5 * kDegree, 0.2 + 0.1 * kDegree},
    };
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> ra(-0.1, 2 * kPi + 0.1);
    std::uniform_real_distribution<double> dec(-kPi / 2 - 0.05, kPi / 2 + 0.05);
    // Sides are log-uniform from 0.1° to 20°, and corners may lie up to 0.1 beyond [0, 2π) in
    // right ascension and up to 0.05 beyond either pole.
    std::uniform_real_distribution<double> logSize(std::log(0.1 * kDegree), std::log(20 * kDegree));
    for (int i = 0; i < 400; ++i) {
        const double r = ra(gen), d = dec(gen);
        boxes.push_back({r, d, r + std::exp(logSize(gen)), d + std::exp(logSize(gen))});
    }
    std::size_t nonEmpty = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "box " << i);
        const Box& b = boxes[i];
        int result = -1;
        // The capacity equals the table's size, so no query may print the warning.
        testing::internal::CaptureStdout();
        std::vector<QVStar*> found = Query(*table, b, 100000, result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(result, 0);
        // The query must give the same stars in the same order as the circle search followed by
        // the box test.
        EXPECT_EQ(found, CircleThenBox(*table, b));
        int again = -1;
        EXPECT_EQ(Query(*table, b, 100000, again), found);
        std::vector<QVStar*> expected = BruteForce(*table, b);
        // Sorting the pointers compares the two results as sets, since the scan goes in table
        // order and the query in tree order.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected);
        if (!found.empty()) ++nonEmpty;
    }
    // boxes[6] spans [-π, 3π] by [-π, π], strictly around every star, so the scan finds all
    // 100000.
    EXPECT_EQ(BruteForce(*table, boxes[6]).size(), 100000u);
    // Guards against the test passing only because most boxes were empty.
    EXPECT_GT(nonEmpty, boxes.size() / 2) << "most boxes should hold stars";
}

TEST_F(RandomCatalogue, QueryAllocatesNothing) {
    std::vector<QVStar*> out(100000);
    std::uint32_t count = 100000;
    gAllocations = 0;
    gCounting = true;
    // The box spans 0.4 in right ascension and -0.3 to 0.1 in declination, about 0.4 × (sin 0.1 +
    // sin 0.3) ≈ 0.158 sr of the sky's 4π, so some 1260 of the 100000 stars, well above 100.
    const int result = table->FastFindStars(out.data(), count, 0.5, -0.3, 0.9, 0.1);
    gCounting = false;
    EXPECT_EQ(result, 0);
    EXPECT_GT(count, 100u);
    EXPECT_EQ(gAllocations, 0);
}

// A box with k stars: capacity k keeps all silently; capacity k-1 keeps the
// first k-1 in tree order, warns once and reports 1.
TEST_F(RandomCatalogue, CapacityLimitsTheResult) {
    const Box b{2.0, 0.3, 2.2, 0.45};
    int result = -1;
    const std::vector<QVStar*> all = Query(*table, b, 100000, result);
    const std::uint32_t k = static_cast<std::uint32_t>(all.size());
    ASSERT_GT(k, 10u);

    testing::internal::CaptureStdout();
    // With exactly k slots, all k stars are kept, the result is 0 and nothing is printed.
    EXPECT_EQ(Query(*table, b, k, result), all);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // One slot short: the first k-1 stars in tree order are kept, the warning is printed once and
    // the result is 1.
    const std::vector<QVStar*> cut = Query(*table, b, k - 1, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kTooMany);
    EXPECT_EQ(cut, std::vector<QVStar*>(all.begin(), all.end() - 1));

    testing::internal::CaptureStdout();
    // Even with no slot at all, the over-full box prints the warning and reports 1.
    EXPECT_TRUE(Query(*table, b, 0, result).empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kTooMany);
}

TEST(QVStarData, EmptyTableFindsNothingSilently) {
    // A table with no slots refuses every star, yet building and querying succeed and set count to
    // 0 without a warning.
    QVStarData table(0);
    EXPECT_EQ(table.AddStar(1, 1, 0, 1.0, 0.0f, 0.0, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(table.BuildIndex(), 0);
    QVStar* out[4];
    std::uint32_t count = 4;
    testing::internal::CaptureStdout();
    EXPECT_EQ(table.FastFindStars(out, count, -10, -10, 10, 10), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(count, 0u);
}

TEST(QVStarData, SingleStarAndStrictEdges) {
    QVStarData table(1);
    QVStar* star = table.AddStar(2, 77, 1234, 1.5, 1e-6f, -0.25, -2e-6f, 3e-7f);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Catalogue, 2);
    EXPECT_EQ(star->StarNumber, 77);
    EXPECT_EQ(star->Mv, 1234);
    EXPECT_EQ(star->RA, 1.5);
    EXPECT_EQ(star->pmRA, 1e-6f);
    EXPECT_EQ(star->Dec, -0.25);
    EXPECT_EQ(star->pmDec, -2e-6f);
    EXPECT_EQ(star->Parallax, 3e-7f);
    table.BuildIndex();
    // The tree's heap holds one entry more than there are stars (2 here, 3 after the two-star
    // rebuild below), with the star's node at index 1.
    EXPECT_EQ(table.Tree.heap().size(), 2u);
    EXPECT_EQ(table.Tree.heap()[1].axis, -1);

    const struct {
        Box box;
        std::uint32_t found;
    } cases[] = {
        {{1.4, -0.3, 1.6, -0.2}, 1},
        {{1.5, -0.3, 1.6, -0.2}, 0},  // edges through the star are outside
        {{1.4, -0.3, 1.5, -0.2}, 0},
        {{1.4, -0.25, 1.6, -0.2}, 0},
        {{1.4, -0.3, 1.6, -0.25}, 0},
        {{1.6, -0.3, 1.4, -0.2}, 0},  // inverted box holds nothing
    };
    for (const auto& c : cases) {
        QVStar* out[2] = {nullptr, nullptr};
        std::uint32_t count = 2;
        EXPECT_EQ(table.FastFindStars(out, count, c.box.raMin, c.box.decMin, c.box.raMax,
                                      c.box.decMax),
                  0);
        // count comes back as the number found, 0 or 1.
        EXPECT_EQ(count, c.found);
        if (c.found == 1) {
            EXPECT_EQ(out[0], star);
        }
    }
}

TEST(QVStarData, FixedCapacityAndLookups) {
    QVStarData table(3);
    QVStar* a = table.AddStar(1, 10, 0, 0.1, 0, 0.1, 0, 0);
    QVStar* b = table.AddStar(1, 20, 0, 0.2, 0, 0.2, 0, 0);
    // Number 30 is never added, so no star matches.
    EXPECT_EQ(table.FindStarByNumber(30), nullptr) << "table not full";
    // c repeats b's number 20, so the lookup below must pick the earlier of the two.
    QVStar* c = table.AddStar(1, 20, 0, 0.3, 0, 0.3, 0, 0);
    // The fourth star finds no free slot among the three, so AddStar returns null and Count stays
    // 3.
    EXPECT_EQ(table.AddStar(1, 40, 0, 0.4, 0, 0.4, 0, 0), nullptr);
    EXPECT_EQ(table.Count, 3u);
    EXPECT_EQ(table.Capacity, 3u);
    EXPECT_EQ(table.GetStar(0), a);
    EXPECT_EQ(table.GetStar(2), c);
    // Any index from Count up gives null.
    EXPECT_EQ(table.GetStar(3), nullptr);
    EXPECT_EQ(table.FindStarByNumber(20), b) << "the first of equal numbers";
    EXPECT_EQ(table.FindStarByNumber(40), nullptr);
}

TEST(QVStarData, StarsAddedAfterTheBuildWaitForTheNextBuild) {
    QVStarData table(2);
    table.AddStar(1, 1, 0, 1.0, 0, 0.0, 0, 0);
    table.BuildIndex();
    // This star is added after BuildIndex, so the query below finds only the first star, though
    // its box holds both.
    table.AddStar(1, 2, 0, 1.01, 0, 0.01, 0, 0);
    QVStar* out[2];
    std::uint32_t count = 2;
    table.FastFindStars(out, count, 0.9, -0.1, 1.1, 0.1);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(out[0]->StarNumber, 1);

    // A second build indexes every star held, each once.
    table.BuildIndex();
    // The rebuild indexes both stars and adds no second entry for the first.
    EXPECT_EQ(table.Tree.heap().size(), 3u);
    count = 2;
    EXPECT_EQ(table.FastFindStars(out, count, 0.9, -0.1, 1.1, 0.1), 0);
    EXPECT_EQ(count, 2u);
}

// CatalogueName reads the code's low 8 bits: 258 = 256 + 2 and -254 both give 2 (HIP), 386 = 256 +
// 130 gives UCAC2, 256 gives 0 (UNKNOWN), and 255 names TYC as 1 does.
TEST(QVStarData, CatalogueNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "UNKNOWN"}, {2, "HIP"},   {130, "UCAC2"}, {1, "TYC"},  {255, "TYC"},
                 {258, "HIP"},   {256, "UNKNOWN"}, {386, "UCAC2"}, {-254, "HIP"}};
    for (const auto& c : cases) EXPECT_EQ(CatalogueName(c.code), c.name) << c.code;
}

}  // namespace
