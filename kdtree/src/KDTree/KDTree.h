#ifndef KDTREE_KDTREE_H
#define KDTREE_KDTREE_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Spatial {

// A static two-dimensional KD-tree. Keys are collected with insert, then
// build arranges them once into a complete, left-balanced binary tree stored
// in heap order (root at element 1, children of i at 2i and 2i+1, element 0
// unused), so no child pointers are needed. Keys are ordered on a node's
// split axis, ties broken by the other component.
template <class KeyT, class ValT>
class KDTree {
public:
    using KeyType = KeyT;
    using ValueType = ValT;
    using ScalarType = typename KeyT::ScalarType;
    static_assert(KeyT::dimension == 2, "the key order is defined for two components");

    struct Node {
        KeyT key;
        ValT val;
        std::int16_t axis;  // 0 or 1: split component; -1: leaf
    };

    // Queues one key and its value for the next build.
    void insert(const KeyT& key, const ValT& val) { pending_nodes.push_back(Node{key, val, -1}); }

    // Builds the tree from every queued node and releases the queue.
    // Replaces any tree built before.
    void build() {
        const int n = static_cast<int>(pending_nodes.size());
        nodes.assign(static_cast<std::size_t>(n) + 1, Node{KeyT(), ValT(), -1});
        if (n > 0) optimize(1, 0, n);
        std::vector<Node>().swap(pending_nodes);
    }

    // True when the last build held no node.
    bool empty() const { return nodes.size() < 2; }

    // The heap-ordered node vector (element 0 unused).
    const std::vector<Node>& heap() const { return nodes; }

    // Builds the subtree rooted at element c from the queued nodes b to e-1
    // (at least one). Only build calls it, on a vector of the final size.
    void optimize(unsigned int c, int b, int e) {
        const int n = e - b;
        if (n == 1) {
            nodes[c] = pending_nodes[b];
            nodes[c].axis = -1;
            return;
        }
        const int axis = select_axis(b, e);
        int g = 1;
        while (g * 2 <= n) g *= 2;
        const int last = n + 1 - g;
        const int half = (g - 2) / 2;
        int leftSize;
        int rightSize;
        if (last < g / 2) {
            leftSize = half + last;
            rightSize = half;
        } else {
            leftSize = half + g / 2;
            rightSize = last - g / 2 + half;
        }
        const auto first = pending_nodes.begin() + b;
        std::nth_element(first, first + leftSize, pending_nodes.begin() + e,
                         [axis](const Node& x, const Node& y) { return before(x.key, y.key, axis); });
        nodes[c] = pending_nodes[b + leftSize];
        nodes[c].axis = static_cast<std::int16_t>(axis);
        if (leftSize > 0) optimize(2 * c, b, b + leftSize);
        if (rightSize > 0) optimize(2 * c + 1, b + leftSize + 1, e);
    }

    // Split axis of the queued nodes b to e-1: 1 when their extent in
    // component 1 is strictly greater than in component 0, else 0 (also for
    // an empty range).
    int select_axis(int b, int e) const {
        if (b >= e) return 0;
        ScalarType lo[2] = {pending_nodes[b].key[0], pending_nodes[b].key[1]};
        ScalarType hi[2] = {lo[0], lo[1]};
        for (int i = b + 1; i < e; ++i) {
            for (unsigned int a = 0; a < 2; ++a) {
                const ScalarType v = pending_nodes[i].key[a];
                if (v < lo[a]) lo[a] = v;
                if (v > hi[a]) hi[a] = v;
            }
        }
        return (hi[1] - lo[1] > hi[0] - lo[0]) ? 1 : 0;
    }

    // Appends, in pre-order, the key and value of every node of the subtree
    // at element m whose squared distance from p is strictly below r2.
    void in_sphere(unsigned int m, const KeyT& p, ScalarType r2, std::vector<KeyT>& keys,
                   std::vector<ValT>& vals) const {
        visit_sphere(m, p, r2, [&keys, &vals](const KeyT& k, const ValT& v) {
            keys.push_back(k);
            vals.push_back(v);
            return true;
        });
    }

    // As in_sphere, but hands each node found to visit(key, value) instead of
    // storing it; visit returns false to end the walk. Allocates nothing.
    // Returns false when the walk was ended by visit.
    template <class Visit>
    bool visit_sphere(unsigned int m, const KeyT& p, ScalarType r2, Visit&& visit) const {
        if (m >= nodes.size()) return true;
        const Node& node = nodes[m];
        const KeyT& k = node.key;
        const ScalarType d0 = p[0] - k[0];
        const ScalarType d1 = p[1] - k[1];
        if (r2 > d0 * d0 + d1 * d1 && !visit(k, node.val)) return false;
        if (node.axis == -1) return true;
        const int a = node.axis;
        const ScalarType d = k[a] - p[a];
        const bool reachesOtherSide = d * d < r2;
        const unsigned int left = 2 * m;
        const unsigned int right = left + 1;
        if (before(p, k, a)) {
            if (!visit_sphere(left, p, r2, visit)) return false;
            if (reachesOtherSide && !visit_sphere(right, p, r2, visit)) return false;
        } else {
            if (reachesOtherSide && !visit_sphere(left, p, r2, visit)) return false;
            if (!visit_sphere(right, p, r2, visit)) return false;
        }
        return true;
    }

private:
    // Key order on axis a: smaller component a first, ties broken by the
    // other component.
    static bool before(const KeyT& x, const KeyT& y, int a) {
        const int o = 1 - a;
        return x[a] < y[a] || (x[a] == y[a] && x[o] < y[o]);
    }

    std::vector<Node> pending_nodes;
    std::vector<Node> nodes;
};

}  // namespace Spatial

#endif
