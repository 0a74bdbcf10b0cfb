#pragma once

#include <QImage>
#include <QPointF>

#include <vector>

namespace VLTest {

// How many times a line of ink along the path (points in pixels of the picture) breaks off: the
// stretches of more than a pixel where no pixel within a pixel of the path is darker than the
// picture's corner (the page) by what the eye takes for ink. Only the path from a tenth of its
// length to nine tenths counts, as a stroke's end narrows to a point.
int inkGapsAlong(const QImage& picture, const std::vector<QPointF>& path);

}  // namespace VLTest
