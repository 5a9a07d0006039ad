#ifndef QVUPDATE_H
#define QVUPDATE_H

#include <cstdint>

namespace ktz {
namespace ktzquorvel {

// One line of the orbit-updates file, values as read (degrees, MJD, AU,
// arcseconds); the orbit reader converts them.
class QVUpdate {
public:
    QVUpdate(std::int32_t id, QVUpdate* next, double epoch, double m, double w, double o, double i,
             double e, double a, double major, double minor, double pa);
    virtual ~QVUpdate();

    std::int32_t ID;  // asteroid number
    double Epoch;     // MJD
    double M;         // degrees
    double W;         // degrees
    double O;         // degrees
    double I;         // degrees
    double E;
    double A;         // AU
    double Major;     // uncertainty ellipse, major axis, arcseconds
    double Minor;     // uncertainty ellipse, minor axis, arcseconds
    double PA;        // position angle of the ellipse, as read; unused
    QVUpdate* Next;   // next update of the list; not owned
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
