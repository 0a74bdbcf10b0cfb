#include "support/ink_gaps.h"

#include <QLineF>

#include <cmath>

namespace VLTest {

namespace {

// Darker than the page by this much of grey is ink to the eye.
constexpr int kInkGrey = 40;
// How far from the path a pixel's centre may lie and still count as its ink.
constexpr double kReach = 1.0;
constexpr double kStep = 0.25;
// A stretch without ink longer than this is a break.
constexpr double kLongestBlank = 1.0;

bool inkedNear(const QImage& picture, QPointF at, int page) {
    for (int y = static_cast<int>(std::floor(at.y() - kReach));
         y <= static_cast<int>(std::ceil(at.y() + kReach)); ++y)
        for (int x = static_cast<int>(std::floor(at.x() - kReach));
             x <= static_cast<int>(std::ceil(at.x() + kReach)); ++x) {
            const double dx = x + 0.5 - at.x(), dy = y + 0.5 - at.y();
            if (dx * dx + dy * dy <= kReach * kReach && picture.valid(x, y) &&
                page - qGray(picture.pixel(x, y)) > kInkGrey)
                return true;
        }
    return false;
}

}  // namespace

int inkGapsAlong(const QImage& picture, const std::vector<QPointF>& path) {
    const int page = qGray(picture.pixel(0, 0));
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += QLineF(path[i - 1], path[i]).length();
    int gaps = 0;
    double walked = 0, blank = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const QLineF piece(path[i - 1], path[i]);
        for (double along = 0; along < piece.length(); along += kStep, walked += kStep) {
            if (walked < length / 10 || walked > length * 9 / 10) continue;
            if (inkedNear(picture, piece.pointAt(along / piece.length()), page)) {
                blank = 0;
                continue;
            }
            blank += kStep;
            if (blank > kLongestBlank && blank <= kLongestBlank + kStep) ++gaps;
        }
    }
    return gaps;
}

}  // namespace VLTest
