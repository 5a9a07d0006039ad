// A descriptor's one owner: what it holds is closed exactly once, when the
// owner goes or takes another, and never once given up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include "KTZDescriptor.h"

using ktz::ktzlib::KTZDescriptor;

namespace {

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Whether descriptor is open in this process.
bool IsOpen(int descriptor) {
    errno = 0;
    return ::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

// A descriptor moved onto one that holds another closes the one it had and
// keeps the moved one, which its former owner no longer closes; one moved
// onto itself keeps its own. Release gives it up unclosed.
TEST(KTZDescriptorTest, MovedOntoAnotherItClosesTheOneItHadAndReleasedItClosesNone) {
    KTZDescriptor owner(OpenNull());
    const int had = owner.Get();
    const int moved = OpenNull();
    ASSERT_GE(had, 0);
    ASSERT_GE(moved, 0);
    {
        KTZDescriptor former(moved);
        owner = std::move(former);
        EXPECT_FALSE(former.IsOpen());
    }
    EXPECT_FALSE(IsOpen(had));
    EXPECT_EQ(owner.Get(), moved);
    EXPECT_TRUE(IsOpen(moved));

    KTZDescriptor& same = owner;
    owner = std::move(same);
    EXPECT_EQ(owner.Get(), moved);
    EXPECT_TRUE(IsOpen(moved));

    {
        KTZDescriptor releasing(std::move(owner));
        EXPECT_EQ(releasing.Release(), moved);
        EXPECT_FALSE(releasing.IsOpen());
    }
    EXPECT_TRUE(IsOpen(moved));
    { const KTZDescriptor closing(moved); }
    EXPECT_FALSE(IsOpen(moved));
}

// A close in the cleanup of a failure leaves the failure's reason in errno,
// also where the close itself fails (here of a number no longer open): at a
// reset, at one to another descriptor, at a move onto it and when it goes.
TEST(KTZDescriptorTest, AFailedCloseKeepsTheReasonOfTheFailureCleanedUp) {
    const struct {
        const char* what;
        std::function<void(std::optional<KTZDescriptor>&)> cleanUp;
    } cases[] = {
        {"reset", [](std::optional<KTZDescriptor>& owner) { owner->Reset(); }},
        {"reset to another", [](std::optional<KTZDescriptor>& owner) { owner->Reset(-1); }},
        {"moved onto", [](std::optional<KTZDescriptor>& owner) { *owner = KTZDescriptor(); }},
        {"gone", [](std::optional<KTZDescriptor>& owner) { owner.reset(); }},
    };
    for (const auto& c : cases) {
        const int closed = OpenNull();
        ASSERT_GE(closed, 0);
        ASSERT_EQ(::close(closed), 0);
        std::optional<KTZDescriptor> owner(std::in_place, closed);
        errno = ENOSPC;
        c.cleanUp(owner);
        EXPECT_EQ(errno, ENOSPC) << c.what;
        EXPECT_FALSE(owner.has_value() && owner->IsOpen()) << c.what;
    }
}

}  // namespace
