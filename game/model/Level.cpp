/*
 * Converts puzzles between solution bridges, island numbers, comma-separated text and a graph of
 * joinable islands, and checks a solution against the rules. Values sums bridges into cell
 * numbers; FromValues scans such numbers into islands, edges and crossings, and CanonicalKey
 * reduces them to a text shared by equivalent layouts. Cells are numbered x + y * w throughout.
 * FromValues and CheckRules both rely on SegmentsCross, and call it only for pairs without a
 * common island.
 */
#include "game/model/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace levelgen {

// The first half of each table points forward in scan order and entry i + n/2 is the opposite of
// entry i: with 8 directions, 3 is (-1, 1) and 7 is (1, -1). FromValues depends on this split, so
// the tables cannot be reordered freely. An unknown count or index gives (0, 0).
Dir DirFromIndex(int nbDirections, int index) {
    static const Dir k4[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    static const Dir k8[8] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {1, -1}};
    if (nbDirections == 4 && index >= 0 && index < 4) return k4[index];
    if (nbDirections == 8 && index >= 0 && index < 8) return k8[index];
    return {0, 0};
}

// Each end is checked separately, so a bridge with one end off the grid still counts at the other.
std::vector<int> Level::Values() const {
    std::vector<int> v(size_t(std::max(0, w * h)), 0);
    for (const SolBridge& b : bridges) {
        if (b.x1 >= 0 && b.x1 < w && b.y1 >= 0 && b.y1 < h) v[b.x1 + b.y1 * w] += b.count;
        if (b.x2 >= 0 && b.x2 < w && b.y2 >= 0 && b.y2 < h) v[b.x2 + b.y2 * w] += b.count;
    }
    return v;
}

// Solves p1 + t * r = p3 + u * s; the segments meet when t and u both lie in 0..1. For (0,1)-(2,1)
// and (1,0)-(1,2), denom is 4 and t = u = 0.5, a crossing. Touching ends count as well, hence the
// callers' test for a shared island. Parallel segments give false even when they overlap.
bool SegmentsCross(double p1x, double p1y, double p2x, double p2y, double p3x, double p3y, double p4x, double p4y) {
    double rx = p2x - p1x, ry = p2y - p1y, sx = p4x - p3x, sy = p4y - p3y;
    double denom = rx * sy - ry * sx;
    if (std::fabs(denom) < 0.0001) return false;
    double u = (ry * (p3x - p1x) - rx * (p3y - p1y)) / denom;
    double t = ((p3x - p1x) * sy - (p3y - p1y) * sx) / denom;
    return u >= 0 && u <= 1 && t >= 0 && t <= 1;
}

// Needs at least w * h entries in cellValues.
Puzzle Puzzle::FromValues(int w, int h, int maxBridges, int nbDirections, const std::vector<int>& cellValues) {
    Puzzle p;
    p.w = w;
    p.h = h;
    p.maxBridges = maxBridges;
    p.nbDirections = nbDirections;
    p.islandAt.assign(size_t(w * h), -1);
    for (int c = 0; c < w * h; ++c) {
        if (cellValues[c] > 0) {
            p.islandAt[c] = int(p.cellOf.size());
            p.cellOf.push_back(c);
            p.value.push_back(cellValues[c]);
        }
    }
    p.incident.resize(p.cellOf.size());
    for (int i = 0; i < int(p.cellOf.size()); ++i) {
        int x0 = p.cellOf[i] % w, y0 = p.cellOf[i] / w;
        // Looking only in the forward half finds each pair once, from its first island.
        for (int d = 0; d < nbDirections / 2; ++d) {
            Dir u = DirFromIndex(nbDirections, d);
            int x = x0 + u.dx, y = y0 + u.dy;
            // The walk stops at the first island, so an edge never passes over another one and
            // edges on one line cannot overlap.
            while (x >= 0 && x < w && y >= 0 && y < h && p.islandAt[x + y * w] < 0) {
                x += u.dx;
                y += u.dy;
            }
            if (x < 0 || x >= w || y < 0 || y >= h) continue;
            int j = p.islandAt[x + y * w];
            int e = int(p.edges.size());
            // Forward directions all increase the key x + 100 y, so i comes first.
            p.edges.push_back({i, j, d});
            p.incident[i].push_back(e);
            p.incident[j].push_back(e);
        }
    }
    p.crossings.resize(p.edges.size());
    for (size_t e = 0; e < p.edges.size(); ++e) {
        for (size_t f = e + 1; f < p.edges.size(); ++f) {
            const Edge& E = p.edges[e];
            const Edge& F = p.edges[f];
            if (E.a == F.a || E.a == F.b || E.b == F.a || E.b == F.b) continue;
            int ea = p.cellOf[E.a], eb = p.cellOf[E.b], fa = p.cellOf[F.a], fb = p.cellOf[F.b];
            if (SegmentsCross(ea % w, ea / w, eb % w, eb / w, fa % w, fa / w, fb % w, fb / w)) {
                p.crossings[e].push_back(int(f));
                p.crossings[f].push_back(int(e));
            }
        }
    }
    return p;
}

int Puzzle::Find(int a, int b) const {
    if (a < 0 || a >= int(incident.size())) return -1;
    for (int e : incident[a]) {
        if ((edges[e].a == a && edges[e].b == b) || (edges[e].a == b && edges[e].b == a)) return e;
    }
    return -1;
}

// Fields and bridges share one separator, so only the count of five per bridge tells them apart. A
// level without bridges gives an empty line, which ParseLine rejects.
std::string FormatLine(const Level& level) {
    std::string s;
    for (const SolBridge& b : level.bridges) {
        if (!s.empty()) s += ',';
        s += std::to_string(b.x1) + ',' + std::to_string(b.y1) + ',' + std::to_string(b.x2) + ',' +
             std::to_string(b.y2) + ',' + std::to_string(b.count);
    }
    return s;
}

bool ParseLine(const std::string& line, std::vector<int>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    while (true) {
        size_t j = line.find(',', i);
        std::string f = line.substr(i, j == std::string::npos ? std::string::npos : j - i);
        // Four digits at most keeps atoi within range. An empty field also covers an empty line
        // and a trailing comma.
        if (f.empty() || f.size() > 4) {
            error = "field " + std::to_string(out.size()) + " is not a small integer";
            return false;
        }
        for (char c : f) {
            if (c < '0' || c > '9') {
                error = "field " + std::to_string(out.size()) + " is not a decimal integer";
                return false;
            }
        }
        out.push_back(std::atoi(f.c_str()));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    if (out.size() % 5 != 0) {
        error = "field count " + std::to_string(out.size()) + " is not a multiple of 5";
        return false;
    }
    return true;
}

// Tries the mirrored and turned forms and keeps the smallest text. For a 3x1 grid with 2, 0, 1 the
// forms are "3x1:0=2;2=1;" and "3x1:0=1;2=2;", and the second wins. The order is that of text, not
// of numbers, which is enough for a unique choice.
std::string CanonicalKey(int w, int h, const std::vector<int>& cellValues) {
    std::string best;
    for (int s = 0; s < 8; ++s) {
        bool transpose = s >= 4;
        // Swapping x and y fits only a square grid, so other grids have four forms instead of
        // eight.
        if (transpose && w != h) continue;
        bool fx = s & 1, fy = s & 2;
        std::vector<std::pair<int, int>> items;
        for (int c = 0; c < w * h; ++c) {
            if (cellValues[c] <= 0) continue;
            int x = c % w, y = c / w;
            if (fx) x = w - 1 - x;
            if (fy) y = h - 1 - y;
            if (transpose) std::swap(x, y);
            items.push_back({x + y * w, cellValues[c]});
        }
        // Flips change the scan order; sorting by cell makes equal layouts give equal text.
        std::sort(items.begin(), items.end());
        std::string key = std::to_string(w) + "x" + std::to_string(h) + ":";
        for (auto& it : items) key += std::to_string(it.first) + "=" + std::to_string(it.second) + ";";
        if (best.empty() || key < best) best = key;
    }
    return best;
}

// Returns the first broken rule, or an empty string when all hold. The first loop must finish
// before the others: it proves the cells in range and the bridges straight, and fills the values
// they read.
std::string CheckRules(const Level& L) {
    if (L.bridges.empty()) return "no bridge";
    std::vector<int> values(size_t(L.w * L.h), 0);
    std::set<std::pair<int, int>> pairs;
    for (const SolBridge& b : L.bridges) {
        if (b.x1 < 0 || b.x1 >= L.w || b.y1 < 0 || b.y1 >= L.h || b.x2 < 0 || b.x2 >= L.w || b.y2 < 0 ||
            b.y2 >= L.h)
            return "cell outside the grid";
        if (b.count < 1 || b.count > L.maxBridges) return "bridge count out of range";
        int dx = b.x2 - b.x1, dy = b.y2 - b.y1;
        bool axis = (dx == 0) != (dy == 0);
        bool diag = dx != 0 && std::abs(dx) == std::abs(dy);
        if (!axis && !(diag && L.nbDirections == 8)) return "islands not aligned";
        int c1 = b.x1 + b.y1 * L.w, c2 = b.x2 + b.y2 * L.w;
        // The ordered pair makes a bridge listed again from its other end a duplicate too.
        if (!pairs.insert({std::min(c1, c2), std::max(c1, c2)}).second) return "pair listed twice";
        values[c1] += b.count;
        values[c2] += b.count;
    }
    for (const SolBridge& b : L.bridges) {
        int dx = (b.x2 > b.x1) - (b.x2 < b.x1), dy = (b.y2 > b.y1) - (b.y2 < b.y1);
        // Unit steps reach the far end only because alignment was checked above. This walk also
        // catches overlapping bridges on one line, which SegmentsCross does not report: one of
        // them then has an end inside the other.
        for (int x = b.x1 + dx, y = b.y1 + dy; x != b.x2 || y != b.y2; x += dx, y += dy) {
            if (values[x + y * L.w] > 0) return "bridge over an island";
        }
    }
    for (size_t i = 0; i < L.bridges.size(); ++i) {
        for (size_t j = i + 1; j < L.bridges.size(); ++j) {
            const SolBridge& a = L.bridges[i];
            const SolBridge& b = L.bridges[j];
            auto same = [](int x1, int y1, int x2, int y2) { return x1 == x2 && y1 == y2; };
            if (same(a.x1, a.y1, b.x1, b.y1) || same(a.x1, a.y1, b.x2, b.y2) || same(a.x2, a.y2, b.x1, b.y1) ||
                same(a.x2, a.y2, b.x2, b.y2))
                continue;
            if (SegmentsCross(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2)) return "bridges cross";
        }
    }
    // Connectivity over the solution bridges.
    std::vector<int> parent(values.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = int(i);
    auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const SolBridge& b : L.bridges) parent[find(b.x1 + b.y1 * L.w)] = find(b.x2 + b.y2 * L.w);
    int root = -1;
    for (int c = 0; c < L.w * L.h; ++c) {
        // Water cells are still their own roots and must not count as separate groups.
        if (values[c] <= 0) continue;
        if (root < 0) root = find(c);
        else if (find(c) != root) return "islands not connected";
    }
    return "";
}

}  // namespace levelgen
