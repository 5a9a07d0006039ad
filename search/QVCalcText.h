// Texts and OutputType values that the event print-out and the trace share,
// so that both write the same banners.
#ifndef QVCALCTEXT_H
#define QVCALCTEXT_H

namespace ktz {
namespace ktzquorvel {

inline constexpr char kStartEventLine[] =
    "------------------------ Start event -------------------------------";
inline constexpr char kEndEventLine[] =
    "--------------------------- End event ---------------------------------";
inline constexpr char kShadowPathHeader[] = "Quorvel Shadow Path";

enum { kOutputTable = 0, kOutputScene = 1, kOutputPath = 2 };

}  // namespace ktzquorvel
}  // namespace ktz

#endif
