#ifndef QUORVELAPPL_H
#define QUORVELAPPL_H

#include <string>

namespace ktz {
namespace ktzquorvel {

class QVData;
class QVModuleAppl;

// The application: owns the root module and runs the fixed sequence of one
// run (configuration, readers, search or per-site computation, writers).
class QuorvelAppl {
public:
    // Run results: 0 success, else the failing step.
    enum Result {
        kOk = 0,
        kAstOrbReadFailed = 1,
        kStarReadFailed = 2,
        kCalculationFailed = 3,
        kEventsWriteFailed = 4,
        kPositionsWriteFailed = 5,
        kEventsReadFailed = 6,
        kSitesReadFailed = 7,
        kUpdatesReadFailed = 8,
        kInitFailed = 10
    };

    // Creates the root module "Quorvel" 2.2.0 BETA 2004 - 2014 with the
    // project configuration file's path.
    explicit QuorvelAppl(const std::string& projectPath);
    virtual ~QuorvelAppl();

    QuorvelAppl(const QuorvelAppl&) = delete;
    QuorvelAppl& operator=(const QuorvelAppl&) = delete;

    // Runs every step in order and stops at the first failure; returns its
    // Result. Prints nothing itself: the workers log through the module tree.
    int Run();

    // Steps, each returning its worker's result (0 success). The file steps
    // act only when their path key was given in a configuration file; a
    // reading step then otherwise creates its collection empty. ReadEvents
    // also gives the number of records it left out, outside the window.
    int ReadEvents(QVData* data, int& dropped);
    int ReadSites(QVData* data);
    int ReadUpdates(QVData* data);
    int WritePositions(QVData* data);
    int WriteEvents(QVData* data);

private:
    // Before the readers: 0, or the events writer's code when the events file
    // is an input of the run other than the events file read, or the events
    // file a trace reads, which it would empty.
    int CheckEventsPath();
    // After the events file is read: 0, or the events writer's code when the
    // events file is also the output and droppedEvents of its records, left
    // out, would be lost.
    int CheckEventsKept(int droppedEvents);
    // Search mode: orbits, stars, search. 0 or the Result of the failure.
    int RunSearch(QVData* data);
    // Position mode: per-site computation, then the site reports.
    int RunPositions(QVData* data);

    QVModuleAppl* pQVModuleAppl;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
