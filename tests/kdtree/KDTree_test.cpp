/*
 * Tests a two-dimensional k-d tree that stores keys with int values in a heap-ordered array.
 * Element 1 is the root, element m has children 2m and 2m + 1, and element 0 is unused, so n keys
 * give n + 1 elements. Keys are added with insert and arranged by build, which the helpers always
 * call before reading heap or querying. The tests check the layout (split axis, leaves marked by
 * axis -1, the order of each subtree) and compare in_sphere with a brute-force scan taken in
 * pre-order.
 */
#include "KDTree/KDTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "CGLA/ArithVec.h"

namespace {

using CGLA::Vec2f;
using Tree = Spatial::KDTree<Vec2f, int>;

// Builds a tree whose values are the indices of the keys.
void Build(Tree& tree, const std::vector<Vec2f>& keys) {
    // The value stored with each key is its position in keys, so the tests can map a heap element
    // back to its input with keys[val].
    for (std::size_t i = 0; i < keys.size(); ++i) tree.insert(keys[i], static_cast<int>(i));
    tree.build();
}

// The output depends only on n, seed and grid, so every run builds the same trees. With grid 0.25,
// a draw of 0.37 becomes round(1.48) * 0.25 = 0.25.
std::vector<Vec2f> RandomKeys(std::size_t n, unsigned seed, double grid = 0.0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Vec2f> keys;
    for (std::size_t i = 0; i < n; ++i) {
        double x = u(gen), y = u(gen);
        // A coarse grid makes equal components and equal keys common.
        if (grid > 0) {
            x = std::round(x / grid) * grid;
            y = std::round(y / grid) * grid;
        }
        keys.emplace_back(x, y);
    }
    return keys;
}

// Lexicographic order on axis a, then the other component.
bool Less(const Vec2f& x, const Vec2f& y, int a) {
    // Ties on axis a fall back to the other component, so equal keys are never Less than each
    // other. For a = 0, (1, 2) is Less than (1, 3).
    return x[a] < y[a] || (x[a] == y[a] && x[1 - a] < y[1 - a]);
}

// Recursion stops at the first index past the heap, so a call on a leaf's missing children adds
// nothing. Callers start at 1 because element 0 is unused.
void PreOrder(const Tree& tree, unsigned m, std::vector<unsigned>& out) {
    if (m >= tree.heap().size()) return;
    out.push_back(m);
    PreOrder(tree, 2 * m, out);
    PreOrder(tree, 2 * m + 1, out);
}

void CollectSubtree(const Tree& tree, unsigned m, std::vector<Vec2f>& out) {
    if (m >= tree.heap().size()) return;
    out.push_back(tree.heap()[m].key);
    CollectSubtree(tree, 2 * m, out);
    CollectSubtree(tree, 2 * m + 1, out);
}

TEST(KDTree, ThreeKeysSplitOnRightAscension) {
    Tree tree;
    Build(tree, {Vec2f(1.0, 0.0), Vec2f(2.0, 0.1), Vec2f(3.0, -0.1)});
    const auto& heap = tree.heap();
    // Three keys plus the unused element 0. The x extent (2) exceeds the y extent (0.2), so the
    // root splits on axis 0 and holds the median, (2, 0.1).
    ASSERT_EQ(heap.size(), 4u);
    EXPECT_EQ(heap[1].val, 1);
    EXPECT_EQ(heap[1].axis, 0);
    EXPECT_EQ(heap[2].val, 0);
    EXPECT_EQ(heap[2].axis, -1);
    EXPECT_EQ(heap[3].val, 2);
    EXPECT_EQ(heap[3].axis, -1);

    std::vector<Vec2f> keys;
    std::vector<int> vals;
    // The radius argument is compared against squared distances. Both (2, 0.1) and (3, -0.1) lie
    // at 0.26 from the centre and are inside 1.0, while (1, 0) at 2.25 is not; the root is
    // reported before its right child.
    tree.in_sphere(1, Vec2f(2.5, 0.0), 1.0, keys, vals);
    EXPECT_EQ(vals, (std::vector<int>{1, 2}));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], Vec2f(2.0, 0.1));
    EXPECT_EQ(keys[1], Vec2f(3.0, -0.1));
}

// Every size gives a complete, left-balanced tree in heap order holding each
// key once, with each node splitting its subtree by the key order.
TEST(KDTree, HeapIsCompleteLeftBalancedAndOrdered) {
    for (std::size_t n : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 12u, 100u, 1000u}) {
        for (double grid : {0.0, 0.25}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " grid=" << grid);
            Tree tree;
            const std::vector<Vec2f> keys = RandomKeys(n, static_cast<unsigned>(n), grid);
            Build(tree, keys);
            const auto& heap = tree.heap();
            ASSERT_EQ(heap.size(), n + 1);
            std::vector<int> seen;
            for (unsigned i = 1; i <= n; ++i) {
                seen.push_back(heap[i].val);
                EXPECT_EQ(heap[i].key, keys[heap[i].val]);
                // An element is a leaf exactly when it has no left child. For n = 6, element 3 has
                // 2 * 3 = 6, not more than 6, so it splits.
                EXPECT_EQ(heap[i].axis == -1, 2 * i > n) << "element " << i;
                if (heap[i].axis == -1) continue;
                const int a = heap[i].axis;
                std::vector<Vec2f> left, right;
                CollectSubtree(tree, 2 * i, left);
                CollectSubtree(tree, 2 * i + 1, right);
                for (const Vec2f& k : left) EXPECT_FALSE(Less(heap[i].key, k, a));
                for (const Vec2f& k : right) EXPECT_FALSE(Less(k, heap[i].key, a));
            }
            std::sort(seen.begin(), seen.end());
            // After sorting, the values must be 0..n-1, which proves each key is stored once and
            // none is lost.
            for (unsigned i = 0; i < n; ++i) ASSERT_EQ(seen[i], static_cast<int>(i));
        }
    }
}

TEST(KDTree, SixAndSevenKeysFillTheFirstElements) {
    Tree six, seven;
    Build(six, RandomKeys(6, 6));
    Build(seven, RandomKeys(7, 7));
    ASSERT_EQ(six.heap().size(), 7u);
    ASSERT_EQ(seven.heap().size(), 8u);
    // Element 3 of six keys has its left child (6) but no right one (7).
    EXPECT_NE(six.heap()[3].axis, -1);
    // With seven keys the heap is full to index 7, and every element in the last level, 4 to 7, is
    // a leaf.
    for (unsigned i = 4; i <= 7; ++i) EXPECT_EQ(seven.heap()[i].axis, -1);
}

TEST(KDTree, SplitAxisFollowsTheLargerExtent) {
    struct Case {
        std::vector<Vec2f> keys;
        int rootAxis;
    };
    const Case cases[] = {
        {{Vec2f(0.0, 0.0), Vec2f(0.1, 1.0), Vec2f(0.2, 2.0)}, 1},
        {{Vec2f(0.0, 0.0), Vec2f(1.0, 0.1), Vec2f(2.0, 0.2)}, 0},
        {{Vec2f(0.0, 0.0), Vec2f(1.0, 0.0), Vec2f(0.0, 1.0), Vec2f(1.0, 1.0)}, 0},
        {{Vec2f(5.0, 5.0), Vec2f(5.0, 5.0)}, 0},
    };
    for (const Case& c : cases) {
        Tree tree;
        Build(tree, c.keys);
        EXPECT_EQ(tree.heap()[1].axis, c.rootAxis);
    }
    // The test expects axis 0 when the range has no extent on either axis.
    EXPECT_EQ(Tree().select_axis(0, 0), 0) << "an empty range has no extent";
}

// The pruned walk finds exactly the nodes of a full pre-order walk that lie
// strictly inside the circle, in the same order.
TEST(KDTree, InSphereIsTheFilteredPreOrder) {
    for (double grid : {0.0, 0.1}) {
        Tree tree;
        Build(tree, RandomKeys(3000, 42, grid));
        std::vector<unsigned> order;
        PreOrder(tree, 1, order);
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(-1.2, 1.2);
        std::uniform_real_distribution<double> r(0.0, 0.6);
        for (int q = 0; q < 200; ++q) {
            Vec2f p(u(gen), u(gen));
            // On the grid pass the centre is moved onto a stored key, so distances of zero and
            // equal components on both axes occur.
            if (grid > 0) p = tree.heap()[1 + q % 3000].key;  // centres on keys: ties on every axis
            // Every tenth query uses r2 = 0, which the strict test can never satisfy, so nothing
            // is expected. Otherwise the product of two uniform draws gives r2 below 0.36, biased
            // toward small circles.
            const double r2 = q % 10 == 0 ? 0.0 : r(gen) * r(gen);
            std::vector<int> expected;
            for (unsigned m : order) {
                const Vec2f& k = tree.heap()[m].key;
                if (r2 > (p[0] - k[0]) * (p[0] - k[0]) + (p[1] - k[1]) * (p[1] - k[1]))
                    expected.push_back(tree.heap()[m].val);
            }
            std::vector<Vec2f> keys;
            std::vector<int> vals;
            tree.in_sphere(1, p, r2, keys, vals);
            ASSERT_EQ(vals, expected) << "query " << q;
            ASSERT_EQ(keys.size(), vals.size());
        }
    }
}

TEST(KDTree, RadiusIsStrictAndEmptyTreeFindsNothing) {
    Tree tree;
    tree.build();
    EXPECT_TRUE(tree.empty());
    std::vector<Vec2f> keys;
    std::vector<int> vals;
    // On an empty tree even a radius of 100 reports nothing.
    tree.in_sphere(1, Vec2f(0, 0), 100.0, keys, vals);
    EXPECT_TRUE(vals.empty());

    Build(tree, {Vec2f(0.0, 0.0), Vec2f(1.0, 0.0)});
    EXPECT_FALSE(tree.empty());
    // vals is still empty from the empty-tree query, so the expected result lists only what this
    // call adds. The key (1, 0) is at squared distance 1, which is not less than 1.
    tree.in_sphere(1, Vec2f(0.0, 0.0), 1.0, keys, vals);
    EXPECT_EQ(vals, (std::vector<int>{0})) << "a key at exactly the radius is outside";
}

}  // namespace
