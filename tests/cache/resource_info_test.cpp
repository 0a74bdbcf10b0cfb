/*
 * Checks the resource record itself: the type and status it derives from a path, its JSON form,
 * its conversion info and the way it tells listeners about status changes. Records come either
 * from the constructor, which judges by the path, or from fromJson, which reads type and status
 * from texts. A recording listener stores what it is told, so the tests can compare the number and
 * order of calls. The last test registers listeners on one thread while another reports progress.
 */
#include "cache/resource_info.h"
#include "cache/resource_convert_info.h"
#include "cache/resource_listener.h"
#include "core/json_data.h"
#include "support/board_json.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VLCache;
using nlohmann::json;

namespace {

// The vector has no lock, so the tests read it only on their own thread and, where a second thread
// reports, only after joining it.
class RecordingListener final : public ResourceListener {
public:
    int onResourceStatus(int status, int value1, float percent, int value2) override {
        calls.push_back({status, value1, percent, value2});
        return 0;
    }
    struct Call {
        int status, value1;
        float percent;
        int value2;
    };
    std::vector<Call> calls;
};

// Takes the resource by value and returns it with a complete pdf member. A test that needs a
// broken one erases a member from the result.
json withPdf(json resource) {
    resource["pdf"] = {{"type", "PDF"}, {"name", "a.pdf"}, {"md5", "c"},
                       {"width", 800},  {"height", 600},   {"resourceStatus", "Success"}};
    return resource;
}

}  // namespace

TEST(ResourceInfo, TypeAndStatusFollowTheLocalPath) {
    // The type follows the extension in either case. Office documents await conversion whether
    // direct or not, while other files are Local when direct and Success otherwise. A direct
    // record gives its whole path as the file name, others just the part after the last slash or
    // backslash.
    const struct {
        const char* path;
        bool direct;
        int type;
        int status;
        const char* fileName;
    } cases[] = {
        {"C:\\files\\Report.PDF", false, kResourcePdf, kStatusSuccess, "Report.PDF"},
        {"C:\\files\\Report.PDF", true, kResourcePdf, kStatusLocal, "C:\\files\\Report.PDF"},
        {"/home/u/notes.docx", false, kResourceWord, kStatusAwaitingConversion, "notes.docx"},
        {"/home/u/notes.docx", true, kResourceWord, kStatusAwaitingConversion,
         "/home/u/notes.docx"},
        {"deck.PPTX", false, kResourcePowerPoint, kStatusAwaitingConversion, "deck.PPTX"},
        {"sheet.xls", false, kResourceExcel, kStatusAwaitingConversion, "sheet.xls"},
        {"photo.JPEG", false, kResourceImage, kStatusSuccess, "photo.JPEG"},
        {"archive.zip", false, kResourceUnknown, kStatusSuccess, "archive.zip"},
        {"noextension", true, kResourceUnknown, kStatusLocal, "noextension"},
    };
    for (const auto& c : cases) {
        ResourceInfo info(VLTest::idText(1), "n", c.path, "m", c.direct);
        EXPECT_EQ(info.getType(), c.type) << c.path;
        EXPECT_EQ(info.getStatus(), c.status) << c.path;
        EXPECT_EQ(info.getFileName(), c.fileName) << c.path;
    }
    ResourceInfo zip(VLTest::idText(1), "n", "archive.zip", "m", false);
    EXPECT_EQ(zip.getTypeName(), "Unkown");
    // A number without a type name gives the same text as an unknown type.
    EXPECT_EQ(ResourceInfo::typeName(2), "Unkown");
    // The tail keeps its leading separator, and the dot in the folder b.c is not taken for the
    // start of an extension. The extension comes back in lower case, unlike the one in cached file
    // names. An empty identifier text gives an invalid Guid, not an error.
    ResourceInfo tail("", "n", "a/b.c/Photo.PNG", "m", false);
    EXPECT_EQ(tail.getPathTail(), "/Photo.PNG");
    EXPECT_EQ(tail.getExtension(), "png");
    EXPECT_FALSE(tail.getResourceId().isValid());
}

TEST(ResourceInfo, JsonRoundTripByteForByte) {
    ResourceInfo info;
    ASSERT_TRUE(info.fromJson(VLCore::JsonData(
        VLTest::resourceJson(VLTest::idText(2), "Image", "C:\\a\\b.png", "0123"))));
    EXPECT_EQ(info.getStatus(), kStatusSuccess);
    EXPECT_EQ(info.getType(), kResourceImage);

    VLCore::JsonData out(json::object());
    ASSERT_TRUE(info.toJson(out));
    // The text can be compared exactly because nlohmann::json sorts object keys by default. The
    // status written does not follow getStatus(): this record is at Success, yet writes Uploading
    // until setUploaded(true).
    EXPECT_EQ(out.toString(),
              R"({"resourceInfo":{"localPath":"C:\\a\\b.png","md5sum":"0123","name":"file",)"
              R"("resourceId":"00000000-0000-0000-0000-000000000002",)"
              R"("resourceStatus":"Uploading","type":"Image"}})");
    info.setUploaded(true);
    info.toJson(out);
    EXPECT_EQ(out.value()["resourceInfo"]["resourceStatus"], "Success");
}

TEST(ResourceInfo, ConversionInfoOnlyForOfficeDocuments) {
    ResourceInfo word;
    word.fromJson(VLCore::JsonData(withPdf(VLTest::resourceJson("", "Word", "a.docx", ""))));
    ASSERT_NE(word.getConvertInfo(), nullptr);
    EXPECT_EQ(word.getConvertedWidth(), 800);
    EXPECT_EQ(word.getConvertedHeight(), 600);

    ResourceInfo image;
    // The same pdf member is ignored for an image, and the converted size is 0 where there is no
    // conversion info.
    image.fromJson(VLCore::JsonData(withPdf(VLTest::resourceJson("", "Image", "a.png", ""))));
    EXPECT_EQ(image.getConvertInfo(), nullptr);
    EXPECT_EQ(image.getConvertedWidth(), 0);

    json broken = withPdf(VLTest::resourceJson("", "Excel", "a.xls", ""));
    broken["pdf"].erase("height");
    ResourceInfo excel;
    // Half-read conversion info is not attached: the error leaves the pointer null.
    EXPECT_THROW(excel.fromJson(VLCore::JsonData(broken)), json::type_error);
    EXPECT_EQ(excel.getConvertInfo(), nullptr);
}

TEST(ResourceInfo, UnknownTextsLeaveStatusAndType) {
    json object = VLTest::resourceJson("", "Image", "a.png", "");
    object["resourceStatus"] = "Fail";
    ResourceInfo info;
    info.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(info.getStatus(), kStatusFail);
    // Matching is case-sensitive. Neither lower-case text is known, so the Fail and Image read
    // earlier into the same record stay.
    object["resourceStatus"] = "success";
    object["type"] = "image";
    info.fromJson(VLCore::JsonData(object));
    EXPECT_EQ(info.getStatus(), kStatusFail);
    EXPECT_EQ(info.getType(), kResourceImage);
    EXPECT_FALSE(info.setTypeFromName("Video"));
    EXPECT_TRUE(info.setTypeFromName("PowerPoint"));
    EXPECT_TRUE(info.isOfficeDocument());
}

TEST(ResourceInfo, StatusChangesAndListeners) {
    ResourceInfo info;
    EXPECT_EQ(info.getStatus(), kStatusUploading);
    info.setUploaded(true);
    EXPECT_EQ(info.getStatus(), kStatusSuccess);
    // The uploaded flag turns Uploading into Success but leaves a document that awaits conversion
    // as it is, since the upload alone does not provide the PDF.
    info.setStatus(kStatusAwaitingConversion);
    info.setUploaded(true);
    EXPECT_EQ(info.getStatus(), kStatusAwaitingConversion);

    auto first = std::make_shared<RecordingListener>();
    auto gone = std::make_shared<RecordingListener>();
    auto last = std::make_shared<RecordingListener>();
    info.addListener(first);
    info.addListener(gone);
    info.addListener(last);
    // With the test's reference to the middle listener released, the one registered after it must
    // still get every call.
    gone.reset();

    info.notifyStatus(kStatusDownloading, 1, 42.5f, 2);
    info.setStatusText("Fail");
    info.setStatusText("nonsense");  // keeps the status, still tells the listeners
    info.setConvertInfo(std::make_shared<ResourceConvertInfo>());
    info.setStatus(kStatusFail);  // no notification
    // The four calls come from notifyStatus, the two setStatusText calls and setConvertInfo, which
    // itself moves the status to Success. setStatus adds none.
    ASSERT_EQ(first->calls.size(), 4u);
    EXPECT_EQ(first->calls[0].percent, 42.5f);
    EXPECT_EQ(first->calls[0].value2, 2);
    EXPECT_EQ(first->calls[1].status, kStatusFail);
    EXPECT_EQ(first->calls[2].status, kStatusFail);
    EXPECT_EQ(first->calls[3].status, kStatusSuccess);
    EXPECT_EQ(last->calls.size(), 4u);
}

TEST(ResourceInfoConcurrency, ListenersRegisterWhileTransfersReport) {
    ResourceInfo info;
    std::vector<std::shared_ptr<RecordingListener>> listeners;
    for (int i = 0; i < 50; ++i) listeners.push_back(std::make_shared<RecordingListener>());
    std::thread transfer([&] {
        for (int i = 0; i < 200; ++i) info.notifyStatus(kStatusDownloading, 0, i * 0.5f, 0);
    });
    for (const auto& listener : listeners) info.addListener(listener);
    transfer.join();
    // Reaches listeners that were registered only after the transfer thread had finished, so none
    // is left without a call.
    info.notifyStatus(kStatusLocal, 0, 100.0f, 0);

    EXPECT_EQ(info.getStatus(), kStatusLocal);
    for (const auto& listener : listeners) {
        // Each listener hears a tail of the reports, in order, and the final one.
        ASSERT_FALSE(listener->calls.empty());
        EXPECT_EQ(listener->calls.back().status, kStatusLocal);
        // Neighbouring reports differ by exactly 0.5, which float holds without rounding, so a
        // lost or swapped report would show. Writing i + 1 avoids subtracting from an unsigned
        // size.
        for (size_t i = 1; i + 1 < listener->calls.size(); ++i)
            EXPECT_EQ(listener->calls[i].percent, listener->calls[i - 1].percent + 0.5f);
    }
}
