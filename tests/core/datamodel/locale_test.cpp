/*
 * Turns model objects into text under the "C" locale and again under a German one, and requires
 * identical results, since the C library's number formatting and parsing follow the process
 * locale. writeDocuments builds the same objects on each call, and LocaleScope puts the earlier
 * locale back.
 */
#include "cache/resource_info.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/pen_style.h"
#include "core/datamodel/stroke.h"
#include "core/datamodel/stylus_point.h"
#include "core/datamodel/text_widget.h"
#include "core/json_data.h"
#include "support/board_json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace VLCore::DataModel;
using nlohmann::json;

namespace {

// Everything the model writes, plus what it reads back from texts with decimal points.
std::vector<std::string> writeDocuments() {
    std::vector<std::string> texts;
    PenStyle pen;
    pen.setStrokeThickness(2.75f);
    texts.push_back(pen.toString());
    StylusPoint point(1.5f, -2.25f, 0.5f);
    texts.push_back(point.toString());
    MatrixData corners;
    corners.set(0.5f, 1.25f, 100.75f, 200.125f);
    texts.push_back(corners.toString());

    Stroke stroke;
    // This covers parsing as well: a reader expecting decimal commas would stop at the point in
    // "1.5", and the points written below would differ.
    stroke.parsePoints("1.5,2.5,0.5|3.25,4.75,0.5|");
    stroke.lock();
    for (StylusPoint& p : stroke.getPoints()) texts.push_back(p.toString());
    stroke.unlock();

    OfficeWidget office;
    office.setId(VLCore::Guid(VLTest::idText(1)));
    office.setBounds(VLCore::Rect(10.5f, 20.25f, 300.125f, 200.5f));
    office.setTransform(VLCore::Matrix4().rotateZ(12.5f).translate(3.5f, 4.5f));
    TextWidget text;
    text.setId(VLCore::Guid(VLTest::idText(2)));
    text.setBounds(VLCore::Rect(1.5f, 2.5f, 3.5f, 4.5f));
    // The list type is spelled out because &office and &text are pointers to different classes,
    // from which bare braces deduce no common type.
    for (BaseModel* widget : std::initializer_list<BaseModel*>{&office, &text}) {
        VLCore::JsonData out(json::object());
        widget->toJson(out);
        texts.push_back(out.toString());
    }
    VLCache::ResourceInfo resource(VLTest::idText(3), "a", "a.png", "0123", false);
    VLCore::JsonData out(json::object());
    resource.toJson(out);
    texts.push_back(out.toString());
    return texts;
}

class LocaleScope {
public:
    // A null locale only asks for the current name. It is copied into a string because a later
    // setlocale call may overwrite the returned buffer.
    LocaleScope() : m_previous(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

}  // namespace

TEST(ModelLocale, DocumentsAreTheSameUnderADecimalCommaLocale) {
    // Restoring in a destructor also covers the early exits by ASSERT_NE and GTEST_SKIP.
    LocaleScope restore;
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::vector<std::string> plain = writeDocuments();
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(writeDocuments(), plain);
    // Two equal runs could still be wrong alike, so two texts are pinned: index 1 is the lone
    // point, index 3 the first parsed stroke point, after the pen, point and corners.
    EXPECT_EQ(plain[1], "1.500000,-2.250000,0.500000");
    EXPECT_EQ(plain[3], "1.500000,2.500000,0.500000");
}
