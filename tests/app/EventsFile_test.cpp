// Events file: layout, date window, round trip, messages and damaged files.
// (Here rather than in tests/output because the reader's and writer's
// modules take their date window from the application's submodules.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "QVEventDataReaderSubModule.h"
#include "QVEventDataWriterSubModule.h"
#include "QVModuleAppl.h"
#include "QVReadEventData.h"
#include "QVWriteEventData.h"
#include "QVData.h"
#include "QVEventData.h"
#include "support/DeviceNode.h"
#include "support/OrdinaryUser.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"

namespace {

using ktz::ktzquorvel::QVAbsEventDataIO;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVEvent;
using ktz::ktzquorvel::QVEventData;
using ktz::ktzquorvel::QVModuleAppl;
using ktz::ktzquorvel::QVReadEventData;
using ktz::ktzquorvel::QVWriteEventData;

typedef std::vector<unsigned char> Bytes;

// Quiet NaN for spans and window bounds; every ordered comparison with it is false.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values of one event, in the order of QVEventData::AddEvent; the
// coefficients follow c_k = seed / (k + 1) - k * 1e-3 (as in
// tools/make_events_golden.py).
struct EventFields {
    std::int32_t number;
    std::string name;
    std::uint8_t catalogue;
    std::int32_t star;
    std::int16_t mv;
    double head[9];  // Diameter .. A
    std::int16_t degree;
    // X, Y and Z seeds: Coefficients turns each into degree + 1 values, so AddEvent gets three
    // blocks of equal length.
    double seed[3];
    // Passed to AddEvent after the coefficient blocks; begin and end form the span that the date
    // window is tested against.
    double et, begin, end;
    std::int32_t axis;
    double tail[9];  // MaxDuration .. Uncertainty
};

// The two events of tests/data/events_golden.bin, in file order.
const EventFields kGolden[] = {
    {433, "Eros", 2, 71683, -27, {16.84, 1.5e-7, 60200.0, 1.25, 2.5, 0.75, 0.1, 0.2229, 1.458},
     11, {0.5, -0.25, 0.125}, 69.184, 60293.25, 60293.2501, 1,
     {3.5, 3.7, -0.9, 42.0, 2.0, 1.5, 11.25, 4.5, 12.5}},
    {-1, "", 130, -5, 1234, {0.0, -0.0, 1e-300, -1e300, 5e-324, 1.0, -1.0, 0.5, 2.0},
     2, {1.0, 2.0, -3.0}, 0.0, 60294.0, 60294.5, 0,
     {0.25, 1.0, 0.5, 99.5, 3.0, 0.125, 14.0, 0.01, 250.0}},
};

// Returns the degree + 1 values c_0 .. c_degree. Seed 0.5 with degree 2 gives 0.5, 0.249 and about
// 0.16467; degree 0 gives the seed alone, and a negative degree gives no values.
std::vector<double> Coefficients(double seed, int degree)
{
    std::vector<double> c;
    for (int k = 0; k <= degree; ++k) {
        c.push_back(seed / (k + 1) - k * 1e-3);
    }
    return c;
}

// The three vectors live until AddEvent returns, so the pointers passed to it stay valid for the
// whole call, each with degree + 1 values to match the degree passed beside them.
void AddEvent(QVEventData* events, const EventFields& s)
{
    const std::vector<double> x = Coefficients(s.seed[0], s.degree);
    const std::vector<double> y = Coefficients(s.seed[1], s.degree);
    const std::vector<double> z = Coefficients(s.seed[2], s.degree);
    events->AddEvent(s.number, s.name, s.catalogue, s.star, s.mv, s.head[0], s.head[1],
                     s.head[2], s.head[3], s.head[4], s.head[5], s.head[6], s.head[7],
                     s.head[8], s.degree, x.data(), y.data(), z.data(), s.et, s.begin, s.end,
                     s.axis, s.tail[0], s.tail[1], s.tail[2], s.tail[3], s.tail[4], s.tail[5],
                     s.tail[6], s.tail[7], s.tail[8]);
}

// An event of degree 11 over [begin, end] whose values all derive from id.
EventFields SimpleEvent(int id, double begin, double end)
{
    // Starts from the first golden event, so degree 11 and every other field stay. At degree 11 a
    // record takes 477 bytes plus its name's length: 486 for ids 0 to 9.
    EventFields s = kGolden[0];
    s.number = id;
    s.name = "Asteroid" + std::to_string(id);
    s.seed[0] = id;
    s.begin = begin;
    s.end = end;
    return s;
}

// Compares object representations, so a NaN matches the same NaN and 0.0 differs from -0.0; ==
// gets both of these the other way.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Field-for-field identity, doubles bit for bit.
void ExpectSameEvent(const QVEvent& a, const QVEvent& b)
{
    EXPECT_EQ(a.AsteroidNumber, b.AsteroidNumber);
    EXPECT_EQ(a.AsteroidName, b.AsteroidName);
    EXPECT_EQ(a.Catalogue, b.Catalogue);
    EXPECT_EQ(a.StarNumber, b.StarNumber);
    EXPECT_EQ(a.StarMv, b.StarMv);
    EXPECT_EQ(a.ChebDegree, b.ChebDegree);
    EXPECT_EQ(a.AxisOnEarth, b.AxisOnEarth);
    // Pointer-to-member table of the double fields, checked in one loop; a failure reports the
    // field's index in this list.
    const double QVEvent::*doubles[] = {
        &QVEvent::Diameter, &QVEvent::AngularUncertainty, &QVEvent::ObservationEpoch,
        &QVEvent::M, &QVEvent::W, &QVEvent::O, &QVEvent::I, &QVEvent::E, &QVEvent::A,
        &QVEvent::EtMinusUt, &QVEvent::BeginOccTime, &QVEvent::EndOccTime,
        &QVEvent::MaxDuration, &QVEvent::StarRA, &QVEvent::StarDec, &QVEvent::MoonPhase,
        &QVEvent::SunDistance, &QVEvent::MoonDistance, &QVEvent::AsteroidMagnitude,
        &QVEvent::Drop, &QVEvent::Uncertainty};
    for (std::size_t i = 0; i < sizeof doubles / sizeof doubles[0]; ++i) {
        EXPECT_TRUE(SameBits(a.*doubles[i], b.*doubles[i])) << "double field " << i;
    }
    const std::vector<double> QVEvent::*blocks[] = {&QVEvent::ChebX, &QVEvent::ChebY,
                                                   &QVEvent::ChebZ};
    for (const auto block : blocks) {
        // ASSERT leaves the function on a size mismatch, before the loop could index past the
        // shorter vector.
        ASSERT_EQ((a.*block).size(), (b.*block).size());
        for (std::size_t k = 0; k < (a.*block).size(); ++k) {
            EXPECT_TRUE(SameBits((a.*block)[k], (b.*block)[k])) << "coefficient " << k;
        }
    }
}

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, not as an error.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes)
{
    // trunc makes a shorter damaged copy replace the previous file completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes value little-endian, low byte first: 3 gives 03 00 00 00 and -1 gives FF FF FF FF. The
// shift works on the unsigned value, so a negative value is shifted without sign extension.
void PutInt32(Bytes& bytes, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
}

// Inverse of PutInt32: it assembles the four bytes low byte first and casts back, so FF FF FF FF
// reads as -1.
std::int32_t GetInt32(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
        u |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return static_cast<std::int32_t>(u);
}

// The number printed between a start text and kWindowText is the count the module begins with: the
// array's events for the writer, the header's count for the reader. Both come before the window is
// applied.
const std::string kWriterStart =
    "INFO: QVModuleEventDataWriter Start writing events file. ";
// Matches the fixture's window, 2023/12/01 to 2023/12/31.
const std::string kWindowText = " records. Start data 2023/12/01 End data 2023/12/31.\n";
const std::string kReaderStart = "INFO: QVModuleEventDataReader Start reading events file. ";

// The reader prints the header's count as stored, so a damaged count of -3 appears as -3.
std::string HeaderInfo(int records)
{
    return "INFO: QVModuleEventDataReader Header info:  Program Quorvel 2.2.0 BETA version 1 "
           "records number " + std::to_string(records) + ".\n";
}

class EventsFileTest : public ::testing::Test {
protected:
    // The reader and writer submodules of root take their date window from root's Start and End
    // fields. These are set here to all of December 2023 and changed by single tests; mkdtemp
    // gives every test its own directory.
    EventsFileTest() : root("unused.config", "Quorvel", 2, 2, 0, 2004, 2014, 1)
    {
        char pattern[] = "/tmp/quorvel-events-XXXXXX";
        dir = mkdtemp(pattern);
        root.StartYear = 2023;
        root.StartMonth = 12;
        root.StartDay = 1;
        root.EndYear = 2023;
        root.EndMonth = 12;
        root.EndDay = 31;
    }
    // Removes the directory and everything in it after each test.
    ~EventsFileTest() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Writes the array of data (made here) to path; the log in log.
    int Write(QVData& data, const std::string& path)
    {
        // The writer works from the array, so the array is rebuilt from the events added so far
        // before each write; what the writer prints goes to log.
        data.GetEventData()->MakeArray();
        QVWriteEventData writer(root.pQVEventDataWriterSubModule, path);
        testing::internal::CaptureStdout();
        const int result = writer.WriteEvents(&data);
        log = testing::internal::GetCapturedStdout();
        return result;
    }

    // Reads path into data, then makes its array; the log in log.
    int Read(QVData& data, const std::string& path)
    {
        QVReadEventData reader(root.pQVEventDataReaderSubModule, path);
        testing::internal::CaptureStdout();
        const int result = reader.Read(&data);
        log = testing::internal::GetCapturedStdout();
        // MakeArray runs even when Read fails, so Count and GetEvent show the records read before
        // a failure.
        data.GetEventData()->MakeArray();
        return result;
    }

    // Application module owning the reader and writer submodules; its date fields are the window
    // for both.
    QVModuleAppl root;
    std::string dir;
    // Standard output of the most recent Write or Read.
    std::string log;
};

// Both bounds are ordered comparisons: a NaN never excludes, the other bound
// still may.
TEST(EventsWindow, OverlapIsClosedAndNaNNeverExcludes)
{
    struct Case {
        double begin, end;
        bool inside;
    } cases[] = {
        {5.0, 6.0, true},      // inside
        {0.0, 10.0, true},     // = the window
        {-1.0, 0.0, true},     // ends at the window's start
        {10.0, 11.0, true},    // begins at the window's end
        {-2.0, -0.5, false},   // before
        {10.5, 11.0, false},   // after
        {-5.0, 15.0, true},    // around
        {kNaN, 3.0, true},
        {3.0, kNaN, true},
        {kNaN, kNaN, true},
        {kNaN, -20.0, false},
        {20.0, kNaN, false},
    };
    for (const Case& c : cases) {
        // Every case matches this rule: an event is out only when begin > window end or end <
        // window start. A comparison with NaN is false and so never excludes; {kNaN, -20} is out
        // because -20 < 0.
        EXPECT_EQ(QVAbsEventDataIO::IsInDateWindow(0.0, 10.0, c.begin, c.end), c.inside)
            << c.begin << " " << c.end;
    }
    // A NaN window bound likewise excludes nothing.
    EXPECT_TRUE(QVAbsEventDataIO::IsInDateWindow(kNaN, 10.0, 5.0, 6.0));
    EXPECT_TRUE(QVAbsEventDataIO::IsInDateWindow(0.0, kNaN, 5.0, 6.0));
}

TEST_F(EventsFileTest, WriterReproducesGoldenFileAndReaderReadsItBack)
{
    QVData data;
    // The array holds the events newest first: add the second one first.
    AddEvent(data.GetEventData(), kGolden[1]);
    AddEvent(data.GetEventData(), kGolden[0]);
    // The array is written in its order, so the file holds kGolden[0] before kGolden[1].
    ASSERT_EQ(Write(data, Path("golden.bin")), 0);
    // A single '*' marks the first record, and a line break follows the marks.
    EXPECT_EQ(log, kWriterStart + "2" + kWindowText + "*\n" +
                       "INFO: QVModuleEventDataWriter Events file has been written. 2 records.\n");
    const Bytes golden = ReadAll(std::string(QUORVEL_TEST_DATA) + "/events_golden.bin");
    // 776 bytes = 34 of header + 481 for Eros + 261 for the unnamed event. The Eros record is 477
    // bytes at degree 11 plus its 4-byte name. The unnamed event is of degree 2, and its 9 fewer
    // coefficients in each of three blocks take 216 bytes off 477.
    ASSERT_EQ(golden.size(), 776u);
    EXPECT_TRUE(ReadAll(Path("golden.bin")) == golden);

    QVData back;
    ASSERT_EQ(Read(back, std::string(QUORVEL_TEST_DATA) + "/events_golden.bin"), 0);
    EXPECT_EQ(log, HeaderInfo(2) + kReaderStart + "2" + kWindowText + "*\n" +
                       "INFO: QVModuleEventDataReader Events file has been read. 2 records.\n");
    QVEventData* events = back.GetEventData();
    ASSERT_EQ(events->Count, 2u);
    // Read in file order, added at the front: the array is reversed.
    ExpectSameEvent(*events->GetEvent(0), *data.GetEventData()->GetEvent(1));
    ExpectSameEvent(*events->GetEvent(1), *data.GetEventData()->GetEvent(0));
    EXPECT_EQ(events->GetEvent(1)->AsteroidName, "Eros");
    EXPECT_EQ(events->GetEvent(0)->AsteroidName, "");
    // Degree 2 gives three coefficients per block.
    EXPECT_EQ(events->GetEvent(0)->ChebX.size(), 3u);
}

TEST_F(EventsFileTest, RoundTripIsBitIdenticalAndRewritingReversesTheRecords)
{
    QVData data;
    EventFields odd = kGolden[1];
    // The length is passed because the char* constructor would stop at the embedded NUL; the name
    // keeps all 19 bytes.
    odd.name = std::string("with\0nul and blanks", 19);
    odd.head[0] = kNaN;
    odd.tail[8] = -std::numeric_limits<double>::infinity();
    // Degree 0: one coefficient per block, the smallest record.
    odd.degree = 0;
    AddEvent(data.GetEventData(), odd);
    AddEvent(data.GetEventData(), SimpleEvent(7, 60280.0, 60280.01));
    AddEvent(data.GetEventData(), kGolden[0]);
    ASSERT_EQ(Write(data, Path("first.bin")), 0);

    QVData again;
    ASSERT_EQ(Read(again, Path("first.bin")), 0);
    ASSERT_EQ(again.GetEventData()->Count, 3u);
    for (unsigned i = 0; i < 3; ++i) {
        // Reading reverses the array, so the i-th event read is the (2 - i)-th of data.
        ExpectSameEvent(*again.GetEventData()->GetEvent(i), *data.GetEventData()->GetEvent(2 - i));
    }
    // Written again in the same run: the records come out in reverse order.
    QVWriteEventData writer(root.pQVEventDataWriterSubModule, Path("second.bin"));
    testing::internal::CaptureStdout();
    // again's array is the reverse of data's, so second.bin holds the records in the reverse order
    // of first.bin; reading it reverses them once more, into data's order.
    ASSERT_EQ(writer.WriteEvents(&again), 0);
    testing::internal::GetCapturedStdout();
    QVData third;
    ASSERT_EQ(Read(third, Path("second.bin")), 0);
    for (unsigned i = 0; i < 3; ++i) {
        ExpectSameEvent(*third.GetEventData()->GetEvent(i), *data.GetEventData()->GetEvent(i));
    }
}

TEST_F(EventsFileTest, OnlyEventsOverlappingTheWindowAreWrittenAndCounted)
{
    // Window: 2023/12/01 0h (MJD 60279) to 2024/01/01 0h (MJD 60310).
    QVData data;
    AddEvent(data.GetEventData(), SimpleEvent(1, 60270.0, 60271.0));    // before
    AddEvent(data.GetEventData(), SimpleEvent(2, 60278.5, 60279.0));    // ends at the start
    AddEvent(data.GetEventData(), SimpleEvent(3, 60310.0, 60310.5));    // begins at the end
    AddEvent(data.GetEventData(), SimpleEvent(4, 60310.0001, 60311.0)); // after
    AddEvent(data.GetEventData(), SimpleEvent(5, kNaN, 60290.0));       // NaN begin: inside
    ASSERT_EQ(Write(data, Path("window.bin")), 0);
    // The start line counts the 5 events in the array. The closing line counts the 3 inside the
    // window: ids 5, 3 and 2, in array order.
    EXPECT_EQ(log, kWriterStart + "5" + kWindowText + "*\n" +
                       "INFO: QVModuleEventDataWriter Events file has been written. 3 records.\n");
    const Bytes bytes = ReadAll(Path("window.bin"));
    // The header's record count sits at offset 30 and holds the number written, not the array's
    // count.
    EXPECT_EQ(GetInt32(bytes, 30), 3);
    // 34 header bytes plus three records of 477 + 9, each name "AsteroidN" having 9 characters:
    // 1492 bytes.
    EXPECT_EQ(bytes.size(), 34u + 3 * (477 + 9));

    // Read back with a narrower window: the reader applies its own.
    root.StartDay = 5;
    QVData back;
    ASSERT_EQ(Read(back, Path("window.bin")), 0);
    EXPECT_EQ(log, HeaderInfo(3) + kReaderStart +
                       "3 records. Start data 2023/12/05 End data 2023/12/31.\n*\n"
                       "INFO: QVModuleEventDataReader Events file has been read. 2 records.\n");
    ASSERT_EQ(back.GetEventData()->Count, 2u);
    // File order is 5, 3, 2, and each event read goes to the front of the array. Event 2 is
    // dropped, leaving 3 at index 0 and 5 at index 1.
    EXPECT_EQ(back.GetEventData()->GetEvent(0)->AsteroidNumber, 3);
    EXPECT_EQ(back.GetEventData()->GetEvent(1)->AsteroidNumber, 5);
}

TEST_F(EventsFileTest, NoEventsGiveAHeaderOnlyFile)
{
    QVData data;
    ASSERT_EQ(Write(data, Path("empty.bin")), 0);
    // With no records there is no progress mark, only the line break.
    EXPECT_EQ(log, kWriterStart + "0" + kWindowText + "\n" +
                       "INFO: QVModuleEventDataWriter Events file has been written. 0 records.\n");
    const Bytes golden = ReadAll(std::string(QUORVEL_TEST_DATA) + "/events_golden.bin");
    // The expected file is the golden header with its count set to 0, so no header byte other than
    // the count depends on the records.
    Bytes expected(golden.begin(), golden.begin() + 34);
    PutInt32(expected, 30, 0);
    EXPECT_TRUE(ReadAll(Path("empty.bin")) == expected);

    QVData back;
    EXPECT_EQ(Read(back, Path("empty.bin")), 0);
    EXPECT_EQ(log, HeaderInfo(0) + kReaderStart + "0" + kWindowText + "\n" +
                       "INFO: QVModuleEventDataReader Events file has been read. 0 records.\n");
}

TEST_F(EventsFileTest, ProgressMarksFollowRecordsOneAndTenThousandOne)
{
    QVData data;
    for (int i = 0; i < 10001; ++i) {
        AddEvent(data.GetEventData(), SimpleEvent(i, 60290.0, 60290.01));
    }
    ASSERT_EQ(Write(data, Path("many.bin")), 0);
    // A mark follows record 1 and another follows record 10001, so 10001 records give two.
    EXPECT_EQ(log, kWriterStart + "10001" + kWindowText + "**\n" +
                       "INFO: QVModuleEventDataWriter Events file has been written. 10001 records.\n");
    QVData back;
    ASSERT_EQ(Read(back, Path("many.bin")), 0);
    EXPECT_EQ(log, HeaderInfo(10001) + kReaderStart + "10001" + kWindowText + "**\n" +
                       "INFO: QVModuleEventDataReader Events file has been read. 10001 records.\n");
}

TEST_F(EventsFileTest, FilesThatCannotBeOpenedOrWrittenFail)
{
    QVData data;
    AddEvent(data.GetEventData(), kGolden[0]);
    // Write returns 1 when the file cannot be created, and the log names the path and the system's
    // reason.
    EXPECT_EQ(Write(data, Path("missing-dir/out.bin")), 1);
    EXPECT_EQ(log, "ERROR: QVModuleEventDataWriter Can't create events file.\n " +
                       Path("missing-dir/out.bin") + ": No such file or directory\n");

    QVData none;
    // Read returns 1 for a file that cannot be opened and adds no event.
    EXPECT_EQ(Read(none, Path("missing.bin")), 1);
    EXPECT_EQ(log, "ERROR: QVModuleEventDataReader Can't open events file.\n " +
                       Path("missing.bin") + ": No such file or directory\n");
    EXPECT_EQ(none.GetEventData()->Count, 0u);

    // A device that takes no data: the stream fails once its buffer is
    // flushed, within the records.
    const std::string full = Path("full");
    // Skips the test when the device node cannot be made at that path.
    QUORVEL_MAKE_DEVICE_OR_SKIP(full, kFullDevice);
    QVData many;
    for (int i = 0; i < 200; ++i) {
        AddEvent(many.GetEventData(), SimpleEvent(i, 60290.0, 60290.01));
    }
    // 200 records overflow the stream's buffer, so a write fails partway through and Write returns
    // 3.
    EXPECT_EQ(Write(many, full), 3);
    // No line then says the file has been written.
    const std::string failed = "*ERROR: QVModuleEventDataWriter Can't write event.\n " + full +
                               ": No space left on device\n\n";
    // Compares only the end of the log; std::min keeps substr in range when the log is shorter
    // than the expected text.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), failed.size())), failed) << log;
    // One record fits the stream's buffer: the device refuses it only at
    // the close.
    QVData one;
    AddEvent(one.GetEventData(), kGolden[0]);
    // Still 3: a failure at closing is reported with the same lines and status as one during the
    // records.
    EXPECT_EQ(Write(one, full), 3);
    EXPECT_EQ(log, kWriterStart + "1" + kWindowText + failed);
    // Written in place: the device stays.
    EXPECT_TRUE(std::filesystem::is_character_file(full));
}

// A rename that fails for want of the disk (every rename here fails with
// EIO): named as such, and the earlier file stays with nothing beside it.
TEST_F(EventsFileTest, AFailedRenameIsToldAsSuch)
{
    ScratchDir dir;
    const std::string path = dir.Write("events.bin", "earlier\n");
    QVData data;
    AddEvent(data.GetEventData(), kGolden[0]);
    // The filter is set only in a child process, so this process keeps working renames. The child
    // returns 0 on success, 1 for a wrong status and 2 for a wrong log; 100 means the filter was
    // refused.
    const int status = RunInChild([] { return FailRenames(EIO); }, [&] {
        // Write returns 13 when the rename into place fails.
        if (Write(data, path) != 13) return 1;
        return log == kWriterStart + "1" + kWindowText +
                              "*ERROR: QVModuleEventDataWriter Can't rename the written events "
                              "file into place: " + path + ": Input/output error\n\n"
                   ? 0
                   : 2;
    });
    if (status == 100) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    // The earlier content survives, and the directory holds only events.bin, so no written copy
    // was left beside it.
    EXPECT_EQ(dir.Read("events.bin"), "earlier\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Damaged files: every one is refused with its messages, never read past
// its end, and keeps the records read before the damage.
TEST_F(EventsFileTest, DamagedFilesAreRefusedWithTheirMessages)
{
    const Bytes golden = ReadAll(std::string(QUORVEL_TEST_DATA) + "/events_golden.bin");
    QVData reference;
    AddEvent(reference.GetEventData(), kGolden[0]);
    // 34 header bytes plus the first record's 4-byte number. The name's bytes then start at 42, so
    // a cut at 46 ends right after "Eros", and a length of 776 - 42 reaches exactly the end of the
    // file.
    const std::size_t kNameLength = 38;    // K of the first record
    // The name ends at 46, followed by 1 + 4 + 2 bytes of catalogue, star and magnitude and 72 for
    // the nine head doubles: 46 + 7 + 72 = 125.
    const std::size_t kDegree = 125;       // n of the first record
    // 34 header bytes plus the 481 bytes of the first record.
    const std::size_t kSecond = 515;       // start of the second record
    // 515 + 4 for the number + 4 for the name length + 0 name bytes + 7 + 72 = 602.
    const std::size_t kSecondDegree = 602;
    const std::string readError = "ERROR: QVModuleEventDataReader Read error.\n";
    const std::string headerFailed = "ERROR: QVModuleEventDataReader Can't read header.\n";
    const std::string eventFailed = "ERROR: QVModuleEventDataReader Can't read event.\n";
    const std::string done = "INFO: QVModuleEventDataReader Events file has been read. ";
    struct Case {
        const char* what;
        std::size_t size;    // bytes of the golden file kept
        std::size_t offset;  // where value is put
        int width;           // its bytes: 0 (none), 2 or 4
        std::int32_t value;
        int result;
        unsigned added;
        std::string log;     // the whole log (whole) or lines in it
        bool whole;
    } cases[] = {
        {"empty", 0, 0, 0, 0, 6, 0, readError + headerFailed, true},
        {"three bytes", 3, 0, 0, 0, 6, 0, readError + headerFailed, true},
        {"wrong magic", 776, 0, 4, 0x0F0F0F0E, 6, 0,
         "ERROR: QVModuleEventDataReader Wrong descriptor.\n" + headerFailed, true},
        {"version 2", 776, 26, 4, 2, 6, 0,
         "ERROR: QVModuleEventDataReader Wrong file version.\n" + headerFailed, true},
        {"negative identity length", 776, 4, 4, -1, 6, 0, readError + headerFailed, true},
        {"identity longer than the file", 776, 4, 4, 0x7FFFFFFF, 6, 0,
         readError + headerFailed, true},
        {"no record count", 30, 0, 0, 0, 6, 0, readError + headerFailed, true},
        {"negative count", 34, 30, 4, -3, 0, 0,
         HeaderInfo(-3) + kReaderStart + "-3" + kWindowText + "\n" + done + "0 records.\n",
         true},
        {"count beyond the records", 776, 30, 4, 3, 7, 2,
         HeaderInfo(3) + kReaderStart + "3" + kWindowText + "*" + eventFailed + "\n" + done +
             "2 records.\n",
         true},
        {"cut in the second record", kSecond + 100, 0, 0, 0, 7, 1, "*" + eventFailed, false},
        {"cut after the first name", 46, 0, 0, 0, 7, 0, eventFailed, false},
        {"negative name length", 776, kNameLength, 4, -1, 7, 0, eventFailed, false},
        {"name longer than the file", 776, kNameLength, 4, 2000000000, 7, 0, eventFailed,
         false},
        {"name running to the end", 776, kNameLength, 4, 776 - 42, 7, 0, eventFailed, false},
        {"negative degree", 776, kDegree, 2, -1, 7, 0, eventFailed, false},
        {"degree larger than the file", 776, kDegree, 2, 0x7FFF, 7, 0, eventFailed, false},
        {"second degree beyond the end", 776, kSecondDegree, 2, 11, 7, 1, "*" + eventFailed,
         false},
    };
    // Results seen here: 6 when the header fails and 7 when an event fails. A negative count reads
    // as no records, with result 0. A count of 3 over two records reads two, then fails with 7.
    for (const Case& c : cases) {
        // Keeps the first size bytes; every case's patch lies within them.
        Bytes bytes(golden.begin(), golden.begin() + c.size);
        if (c.width == 4) {
            PutInt32(bytes, c.offset, c.value);
        } else if (c.width == 2) {
            // A 2-byte value is stored little-endian like the 4-byte ones, so -1 becomes FF FF.
            bytes[c.offset] = static_cast<unsigned char>(c.value);
            bytes[c.offset + 1] = static_cast<unsigned char>(c.value >> 8);
        }
        WriteAll(Path("bad.bin"), bytes);
        QVData data;
        EXPECT_EQ(Read(data, Path("bad.bin")), c.result) << c.what;
        EXPECT_EQ(data.GetEventData()->Count, c.added) << c.what;
        if (c.whole) {
            EXPECT_EQ(log, c.log) << c.what;
        } else {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.what << "\n" << log;
        }
        // Each event read goes to the front, so the file's first record ends up last in the array,
        // at index added - 1.
        if (c.added > 0) {
            // The first record of the file, read before the damage.
            ExpectSameEvent(*data.GetEventData()->GetEvent(c.added - 1),
                            *reference.GetEventData()->Head);
        }
    }
}

}  // namespace
