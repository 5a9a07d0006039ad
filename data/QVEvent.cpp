/*
 * Builds one occultation event. The constructor copies the asteroid, star, Chebyshev position
 * series and circumstance values, and creates an empty point-event list. AddPointEvent and
 * FirstPointEventItem attach point events to that list and walk it. Destruction frees only the
 * list.
 */
#include "QVEvent.h"

#include "QVPointEventList.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// Coefficients 0 to degree; none for a degree below 0.
std::vector<double> CopySeries(const double* coefficients, std::int16_t degree) {
    // A negative degree would put the range end before its start, so it yields an empty series
    // instead. Degree 0 copies one coefficient; degree 3 copies four.
    if (degree < 0) return {};
    // Reads degree+1 values from coefficients, so the caller's array must hold at least that many.
    return std::vector<double>(coefficients, coefficients + degree + 1);
}
}  // namespace

// next is stored unchanged as Next. QVEventData passes its current head here, which is how each
// new event is pushed onto the front of its list.
QVEvent::QVEvent(std::int32_t asteroidNumber, const std::string& asteroidName,
                 std::uint8_t catalogue, std::int32_t starNumber, std::int16_t starMv,
                 double diameter, double angularUncertainty, double observationEpoch, double m,
                 double w, double o, double i, double e, double a, std::int16_t chebDegree,
                 const double* chebX, const double* chebY, const double* chebZ,
                 double etMinusUt, double beginOccTime, double endOccTime,
                 std::int32_t axisOnEarth, double maxDuration, double starRA, double starDec,
                 double moonPhase, double sunDistance, double moonDistance,
                 double asteroidMagnitude, double drop, double uncertainty, QVEvent* next)
    : PointEvents(new QVPointEventList()),
      AsteroidNumber(asteroidNumber),
      AsteroidName(asteroidName),
      Diameter(diameter),
      AngularUncertainty(angularUncertainty),
      ObservationEpoch(observationEpoch),
      M(m),
      W(w),
      O(o),
      I(i),
      E(e),
      A(a),
      Catalogue(catalogue),
      StarNumber(starNumber),
      StarMv(starMv),
      ChebDegree(chebDegree),
      ChebX(CopySeries(chebX, chebDegree)),
      ChebY(CopySeries(chebY, chebDegree)),
      ChebZ(CopySeries(chebZ, chebDegree)),
      EtMinusUt(etMinusUt),
      BeginOccTime(beginOccTime),
      EndOccTime(endOccTime),
      AxisOnEarth(axisOnEarth),
      MaxDuration(maxDuration),
      StarRA(starRA),
      StarDec(starDec),
      MoonPhase(moonPhase),
      SunDistance(sunDistance),
      MoonDistance(moonDistance),
      AsteroidMagnitude(asteroidMagnitude),
      Drop(drop),
      Uncertainty(uncertainty),
      Next(next) {}

// Deletes the list and its items. The point events those items refer to belong to QVPointEventData
// and survive.
QVEvent::~QVEvent() { delete PointEvents; }

void QVEvent::AddPointEvent(QVPointEvent* pointEvent) { PointEvents->Add(pointEvent); }

// Reads the list's Head directly, so the result changes as AddPointEvent pushes new items to the
// front.
QVPointEventItem* QVEvent::FirstPointEventItem() const { return PointEvents->Head; }

}  // namespace ktzquorvel
}  // namespace ktz
