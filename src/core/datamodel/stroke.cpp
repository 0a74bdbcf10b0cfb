#include "core/datamodel/stroke.h"

#include "core/datamodel/order_stamp.h"
#include "core/json_data.h"
#include "core/number_text.h"
#include "core/point.h"

#include <algorithm>

namespace VLCore::DataModel {
namespace {

// Six numbers a, b, c, d, e, f of the 2-D affine map x' = a·x + c·y + e, y' = b·x + d·y + f.
constexpr size_t kAffineNumbers = 6;

bool isPointSeparator(char c) {
    return c == ',' || c == '|';
}

}  // namespace

void Stroke::addPoint(const Point& point, bool last) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        appendPoint(StylusPoint(point.getX(), point.getY(), point.getPressure()));
        if (last) m_finished = true;
    }
    notifyChanged(kModelPointAdded);
}

void Stroke::addPoint(const StylusPoint& point, bool last) {
    std::lock_guard<std::mutex> guard(m_mutex);
    appendFarEnough(point, last);
    if (last) m_finished = true;
    notifyChanged(kModelPointAdded);
}

void Stroke::addPoints(const std::vector<StylusPoint>& points, bool last) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Room for the batch at once, still doubling: a paced replay adds a point at a time.
    const size_t needed = m_points.size() + points.size();
    if (needed > m_points.capacity()) m_points.reserve(std::max(needed, 2 * m_points.capacity()));
    for (size_t i = 0; i < points.size(); ++i)
        appendFarEnough(points[i], last && i + 1 == points.size());
    if (last) m_finished = true;
    notifyChanged(kModelPointAdded);
}

void Stroke::appendFarEnough(const StylusPoint& point, bool end) {
    if (m_points.empty()) return appendPoint(point);
    const float distance = point.distanceTo(m_points.back());
    if (distance >= kMinPointDistance || (end && distance > 0.0f)) appendPoint(point);
}

void Stroke::appendPoint(const StylusPoint& point) {
    m_points.push_back(point);
    m_pointCount.store(static_cast<int>(m_points.size()));
}

void Stroke::parsePoints(std::string_view text) {
    // Three separators end each point: room for all of them at once, and no more.
    const auto separators = std::count_if(text.begin(), text.end(), isPointSeparator);
    m_points.reserve(m_points.size() + static_cast<size_t>(separators) / 3);
    float numbers[3] = {0.0f, 0.0f, 0.0f};
    int filled = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isPointSeparator(text[i])) continue;
        numbers[filled++] = toFloat(text.substr(start, i - start));
        start = i + 1;
        if (filled == 3) {
            appendPoint(StylusPoint(numbers[0], numbers[1], numbers[2]));
            filled = 0;
        }
    }
}

bool Stroke::fromJson(const JsonData& data) {
    BaseModel::fromJson(data);
    return fromJson(data.value());
}

bool Stroke::fromJson(const nlohmann::json& element) {
    setId(Guid(jsonMember(element, "strokeId").get<std::string>()));
    const nlohmann::json& points = jsonMember(element, "pt");
    // Read in place; anything but a text raises the library's type error as getString does.
    if (!points.is_string()) points.get<std::string>();
    parsePoints(points.get_ref<const std::string&>());
    m_finished = true;
    m_order = orderFromJson(jsonMember(element, "order"));
    m_pageNumber = jsonToInt(jsonMember(element, "pageNo"));
    m_penStyle = PenStyle(jsonMember(element, "penStyle"));

    if (!element.contains("matrixData")) return true;
    return readMatrixData(jsonMember(element, "matrixData").get<std::string>());
}

bool Stroke::readMatrixData(const std::string& text) {
    const std::vector<std::string> parts = splitAtCommas(text);
    if (parts.size() < kAffineNumbers) return false;

    float n[kAffineNumbers];
    for (size_t i = 0; i < kAffineNumbers; ++i) n[i] = toFloat(parts[i]);
    setTransform(Matrix4::affine(n[0], n[1], n[2], n[3], n[4], n[5]));
    return true;
}

}  // namespace VLCore::DataModel
