// The icons are drawn from a few strokes and shapes on a 32-unit grid, each
// in one of the classic sixteen colours with a darker rim, and rendered at
// the asked size with 4 x 4 samples per pixel, so both sizes stay bold and
// clean and the edges come out smooth.

#include "plugins/vetchdraw/icon_art.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>

namespace corvane::vetchdraw {
namespace {

// Straight 0xRRGGBB colours of the sixteen-colour palette.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kMaroon = 0x800000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kSilver = 0xC0C0C0;

constexpr int kSamples = 4;   // per pixel and axis
constexpr double kGrid = 32;  // the drawings' coordinate range

struct Point {
    double x;
    double y;
};

double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool insidePolygon(Point p, const std::vector<Point>& polygon) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// A canvas of samples, each transparent or one colour; later shapes cover
// earlier ones. Shapes take grid units; a rim width is in output pixels so
// that the small icon keeps a visible edge.
class Sketch {
public:
    explicit Sketch(int size)
        : size_(size), side_(size * kSamples), samples_(static_cast<std::size_t>(side_) * side_, kEmpty) {}

    // A round-capped line through the points, halfWidth units either side.
    void stroke(std::initializer_list<Point> points, double halfWidth, std::uint32_t colour) {
        const std::vector<Point> line(points);
        paint(colour, [&](Point p) {
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                if (distanceToSegment(p, line[i], line[i + 1]) <= halfWidth) return true;
            }
            return line.size() == 1 && std::hypot(p.x - line[0].x, p.y - line[0].y) <= halfWidth;
        });
    }

    // Grid units covering that many output pixels.
    double units(double pixels) const { return pixels * kGrid / size_; }

    // The same line in fill colour over a rim of rimPixels in rim colour.
    void rimmedStroke(std::initializer_list<Point> points, double halfWidth, double rimPixels,
                      std::uint32_t fill, std::uint32_t rim) {
        stroke(points, halfWidth + units(rimPixels), rim);
        stroke(points, halfWidth, fill);
    }

    void fill(const std::vector<Point>& polygon, std::uint32_t colour) {
        paint(colour, [&](Point p) { return insidePolygon(p, polygon); });
    }

    // A closed outline along the polygon.
    void outline(const std::vector<Point>& polygon, double halfWidth, std::uint32_t colour) {
        paint(colour, [&](Point p) {
            for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
                if (distanceToSegment(p, polygon[j], polygon[i]) <= halfWidth) return true;
            }
            return false;
        });
    }

    // Averages the samples of every pixel into straight-alpha ARGB. A crisp
    // picture instead gives each pixel the colour most of its samples have,
    // opaque when at least half of them are covered: thin lines stay solid
    // where smoothing would wash them out to grey.
    std::vector<std::uint32_t> pixels(bool crisp = false) const {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(size_) * size_, 0);
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                std::vector<std::uint32_t> covered;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const std::uint32_t s = samples_[index(x * kSamples + sx, y * kSamples + sy)];
                        if (s != kEmpty) covered.push_back(s);
                    }
                }
                out[static_cast<std::size_t>(y) * size_ + x] = crisp ? majority(covered) : average(covered);
            }
        }
        return out;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    std::size_t index(int sx, int sy) const { return static_cast<std::size_t>(sy) * side_ + sx; }

    static std::uint32_t average(const std::vector<std::uint32_t>& covered) {
        if (covered.empty()) return 0;
        double red = 0, green = 0, blue = 0;
        for (const std::uint32_t s : covered) {
            red += (s >> 16) & 0xFF;
            green += (s >> 8) & 0xFF;
            blue += s & 0xFF;
        }
        const double n = static_cast<double>(covered.size());
        const auto channel = [n](double sum) { return static_cast<std::uint32_t>(std::lround(sum / n)) & 0xFF; };
        const auto alpha = static_cast<std::uint32_t>(covered.size() * 255 / (kSamples * kSamples));
        return (alpha << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
    }

    static std::uint32_t majority(const std::vector<std::uint32_t>& covered) {
        if (covered.size() * 2 < static_cast<std::size_t>(kSamples * kSamples)) return 0;
        std::uint32_t best = covered.front();
        std::size_t bestCount = 0;
        for (const std::uint32_t candidate : covered) {
            const auto count = static_cast<std::size_t>(std::count(covered.begin(), covered.end(), candidate));
            if (count > bestCount) {
                best = candidate;
                bestCount = count;
            }
        }
        return 0xFF000000u | best;
    }

    template <typename Covers>
    void paint(std::uint32_t colour, Covers covers) {
        const double unit = kGrid / side_;
        for (int sy = 0; sy < side_; ++sy) {
            for (int sx = 0; sx < side_; ++sx) {
                if (covers(Point{(sx + 0.5) * unit, (sy + 0.5) * unit})) samples_[index(sx, sy)] = colour;
            }
        }
    }

    int size_;
    int side_;
    std::vector<std::uint32_t> samples_;
};

void cross(Sketch& sketch, std::uint32_t fill, std::uint32_t rim) {
    // Both rims first, so neither cuts through the other bar.
    sketch.stroke({{8, 8}, {24, 24}}, 3.2 + sketch.units(1.0), rim);
    sketch.stroke({{24, 8}, {8, 24}}, 3.2 + sketch.units(1.0), rim);
    sketch.stroke({{8, 8}, {24, 24}}, 3.2, fill);
    sketch.stroke({{24, 8}, {8, 24}}, 3.2, fill);
}

void checkMark(Sketch& sketch, std::uint32_t fill, std::uint32_t rim) {
    sketch.rimmedStroke({{6, 17}, {12.5, 23.5}, {26, 8}}, 3.0, 1.0, fill, rim);
}

void plus(Sketch& sketch, std::uint32_t fill, std::uint32_t rim) {
    // Both rims first, so neither cuts through the other bar.
    sketch.stroke({{16, 6}, {16, 26}}, 3.4 + sketch.units(1.0), rim);
    sketch.stroke({{6, 16}, {26, 16}}, 3.4 + sketch.units(1.0), rim);
    sketch.stroke({{16, 6}, {16, 26}}, 3.4, fill);
    sketch.stroke({{6, 16}, {26, 16}}, 3.4, fill);
}

void minus(Sketch& sketch, std::uint32_t fill, std::uint32_t rim) {
    sketch.rimmedStroke({{6, 16}, {26, 16}}, 3.4, 1.0, fill, rim);
}

// A hand from the side, holding a quill that points down to the left, in
// black lines over white so it reads on any button colour.
void quillHand(Sketch& sketch, int size) {
    const double line = size >= 32 ? 0.75 : 1.0;  // half-widths in grid units
    // The feather: a leaf around the upper shaft.
    const Point nib{4, 28};
    const Point top{29, 2};
    const double dx = top.x - nib.x;
    const double dy = top.y - nib.y;
    const double length = std::hypot(dx, dy);
    const Point along{dx / length, dy / length};
    const Point across{-along.y, along.x};
    std::vector<Point> vane;
    constexpr int kSteps = 16;
    constexpr double kStart = 0.38;  // share of the shaft below the feather
    for (int side : {1, -1}) {
        for (int i = 0; i <= kSteps; ++i) {
            const double s = side > 0 ? static_cast<double>(i) / kSteps : 1.0 - static_cast<double>(i) / kSteps;
            const double width = (side > 0 ? 4.6 : 3.2) * std::pow(std::sin(std::numbers::pi * s), 0.7);
            const double t = kStart + (1.0 - kStart) * s;
            vane.push_back({nib.x + dx * t + across.x * width * side, nib.y + dy * t + across.y * width * side});
        }
    }
    sketch.fill(vane, kWhite);
    sketch.outline(vane, line, kBlack);
    // Barbs on the wider side, at the large size only.
    if (size >= 32) {
        for (double t : {0.55, 0.68, 0.81}) {
            const Point from{nib.x + dx * t, nib.y + dy * t};
            sketch.stroke({from, {from.x + across.x * 3.6 + along.x * 2.2, from.y + across.y * 3.6 + along.y * 2.2}},
                          0.45, kBlack);
        }
    }
    // The shaft and the nib.
    sketch.stroke({nib, top}, line, kBlack);
    sketch.fill({{nib.x - 1.2, nib.y + 2.4}, {nib.x + 2.6, nib.y - 1.6}, {nib.x + 0.4, nib.y - 2.6}}, kBlack);

    // The fist below and right of the grip.
    const std::vector<Point> fist{{10, 21}, {13, 18.5}, {18, 18}, {23, 19.5}, {27, 23}, {28, 27},
                                  {25.5, 30}, {18, 30.5}, {13, 29}, {10.5, 26}};
    sketch.fill(fist, kWhite);
    sketch.outline(fist, line, kBlack);
    // The curled fingers, where there is room for them.
    if (size >= 32) {
        sketch.stroke({{12, 24}, {16, 22.5}, {19, 23.5}}, line * 0.8, kBlack);
        sketch.stroke({{13.5, 27}, {17.5, 26}, {20.5, 27}}, line * 0.8, kBlack);
    }
    // The shaft crosses in front of the fingers, under the thumb.
    sketch.stroke({{9.5, 22.9}, {16.7, 15.4}}, line, kBlack);
    const std::vector<Point> thumb{{12.5, 17}, {16.5, 14}, {21, 14.5}, {22, 17}, {19, 19.5}, {14.5, 20.5}};
    sketch.fill(thumb, kWhite);
    sketch.outline(thumb, line, kBlack);
    // The cuff at the wrist.
    const std::vector<Point> cuff{{26, 21}, {30.5, 18.5}, {30.5, 28.5}, {27, 28.5}};
    sketch.fill(cuff, kSilver);
    sketch.outline(cuff, line, kBlack);
}

}  // namespace

std::vector<std::uint32_t> iconPixels(int id, int size) {
    if (size <= 0) return {};
    Sketch sketch(size);
    switch (id) {
    case kIconRedCross: cross(sketch, kRed, kMaroon); break;
    case kIconGreenCheck: checkMark(sketch, kLime, kGreen); break;
    case kIconDarkRedCross: cross(sketch, kMaroon, kBlack); break;
    case kIconDarkGreenCheck: checkMark(sketch, kGreen, kBlack); break;
    case kIconDarkGreenPlus: plus(sketch, kGreen, kBlack); break;
    case kIconRedMinus: minus(sketch, kRed, kMaroon); break;
    case kIconQuillHand:
        quillHand(sketch, size);
        // Its thin lines stay crisp at the small size.
        return sketch.pixels(size < kIconSize);
    default: return {};
    }
    return sketch.pixels();
}

}  // namespace corvane::vetchdraw
