/*
 * Loads document descriptions and checks how they reach the board's size and file group, the held
 * page summaries and the application's notices. The summaries are checked before anything is
 * changed, so a bad one leaves the earlier state whole. The fixture makes page 3 the current page,
 * because the page number notice depends on finding the current page's id among the summaries. A
 * further test reads the file group from one thread while another loads documents.
 */
#include "core/datamodel/document_info.h"
#include "core/datamodel/document_page.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using nlohmann::json;
using VLTest::idText;

namespace {

class DocumentInfoTest : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLTest::clearAppNotifications();
        auto page = std::make_shared<VLCore::DataModel::Page>();
        page->setId(VLCore::Guid(idText(3)));
        // This id decides whether a load gives a page number notice; summary(3, idText(3)) is the
        // entry that matches it.
        VLCore::getChannelBoard()->setCurrentPage(page);
    }

    static json summary(int pageNo, const std::string& pageId) {
        return {{"pageNo", pageNo}, {"pageId", pageId}, {"documentId", "d"}, {"title", "t"}};
    }

    // Gives a complete document; tests erase or overwrite single fields to make the faulty ones.
    static json document(const json& summaries, int width = 1600, int height = 900) {
        return {{"pageSummariesVOList", summaries},
                {"fileGroupId", idText(77)},
                {"width", width},
                {"height", height}};
    }
};

}  // namespace

TEST_F(DocumentInfoTest, ResizesTheBoardAndTellsTheApplication) {
    // The pages are listed as 1, 3, 2 on purpose: the list keeps the document's order, so index 1
    // holds page 3.
    json doc = document(
        json::array({summary(1, idText(1)), summary(3, idText(3)), summary(2, idText(2))}));
    auto& info = VLCore::DocumentInfo::instance();
    ASSERT_TRUE(info.load(doc));
    const auto board = VLCore::getChannelBoard();
    EXPECT_EQ(board->getBoardSize(), std::make_pair(1600, 900));
    EXPECT_EQ(board->getFileGroupId().str(), idText(77));
    ASSERT_EQ(info.getPages().size(), 3u);
    EXPECT_EQ(info.getPages()[1]->getPageNo(), 3);
    const std::string summaries = doc["pageSummariesVOList"].dump();
    EXPECT_EQ(info.toString(), summaries);
    // The order of the notices is part of the check: size, then summaries, then page number. The
    // last one says page 3 of 3, the count being the number of summaries.
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_board_size_changed(1600,900)",
                                        "notify_document_pages(" + summaries + ")",
                                        "notify_page_number_changed(3,3,true)"}));
}

TEST_F(DocumentInfoTest, AZeroSideGivesTheDefaultBoard) {
    // One zero side is enough to replace both: 0 by 900 becomes 2048 by 1280, not 2048 by 900.
    json doc = document(json::array(), 0, 900);
    VLCore::DocumentInfo::instance().load(doc);
    EXPECT_EQ(VLCore::getChannelBoard()->getBoardSize(), std::make_pair(2048, 1280));
    EXPECT_EQ(VLTest::appNotifications()[0], "notify_board_size_changed(2048,1280)");
}

TEST_F(DocumentInfoTest, PageNumberNoticeOnlyForAnExactNonZeroMatch) {
    json upperCase = document(json::array({summary(3, "00000000-0000-0000-0000-00000000000A")}));
    // The id matches the current page, but page number 0 suppresses the notice.
    json zero = document(json::array({summary(0, idText(3))}));
    json none = document(nullptr);
    none.erase("pageSummariesVOList");
    // The document without summaries has to come last, since the empty text expected after the
    // loop is what it leaves behind.
    for (json* doc : {&upperCase, &zero, &none}) {
        VLTest::clearAppNotifications();
        VLCore::DocumentInfo::instance().load(*doc);
        // Other notices may come from these loads, so the check is for the absence of this one and
        // not for an empty list.
        for (const auto& call : VLTest::appNotifications())
            EXPECT_EQ(call.find("notify_page_number_changed"), std::string::npos) << doc->dump();
    }
    EXPECT_EQ(VLCore::DocumentInfo::instance().toString(), "");
}

TEST_F(DocumentInfoTest, MalformedDocumentsKeepWhatWasHeld) {
    json good = document(json::array({summary(1, idText(1))}));
    auto& info = VLCore::DocumentInfo::instance();
    info.load(good);

    json noGroup = document(json::array({summary(1, idText(1))}), 10, 10);
    // Without the group the load throws, and the board keeps 1600 by 900 instead of taking 10 by
    // 10.
    noGroup.erase("fileGroupId");
    EXPECT_THROW(info.load(noGroup), json::type_error);
    EXPECT_EQ(VLCore::getChannelBoard()->getBoardSize(), std::make_pair(1600, 900));

    // A bad summary is found before anything changes: no resize, no notice, the summaries kept.
    const std::string held = info.toString();
    VLTest::clearAppNotifications();
    // The first summary is good and the second has its page number as text, so the load must look
    // at the whole list before it applies any of it.
    json badElement =
        document(json::array({summary(1, idText(1)), json{{"pageNo", "1"}}}), 640, 480);
    EXPECT_THROW(info.load(badElement), json::type_error);
    EXPECT_EQ(info.getPages().size(), 1u);
    EXPECT_EQ(info.toString(), held);
    EXPECT_EQ(VLCore::getChannelBoard()->getBoardSize(), std::make_pair(1600, 900));
    EXPECT_TRUE(VLTest::appNotifications().empty());

    json huge = document(json::array(), 0, 0);
    // Neither side fits an int, and converting such a double directly is undefined in C++. The
    // expected outcome is the default board and no exception.
    huge["width"] = 1e300;
    huge["height"] = -5e20;
    EXPECT_NO_THROW(info.load(huge));
    EXPECT_EQ(VLCore::getChannelBoard()->getBoardSize(), std::make_pair(2048, 1280));
}

TEST_F(DocumentInfoTest, SummariesThatAreNotAListListNoPage) {
    auto& info = VLCore::DocumentInfo::instance();
    // An object and a plain string in place of the list. The object even contains the current
    // page's id, but since no page is listed there is no page number notice. The size still
    // applies, and the value reaches the application as it was received.
    for (const json& summaries : {json::object({{"1", summary(1, idText(3))}}), json("pages")}) {
        json doc = document(summaries, 800, 600);
        VLTest::clearAppNotifications();
        ASSERT_NO_THROW(info.load(doc)) << summaries.dump();
        EXPECT_TRUE(info.getPages().empty());
        EXPECT_EQ(VLCore::getChannelBoard()->getBoardSize(), std::make_pair(800, 600));
        EXPECT_EQ(VLTest::appNotifications(),
                  (std::vector<std::string>{"notify_board_size_changed(800,600)",
                                            "notify_document_pages(" + summaries.dump() + ")"}));
    }
}

// The session's thread loads documents of two file groups while the download thread builds
// requests with the group: each read is one group or the other, whole.
TEST_F(DocumentInfoTest, ConcurrencyTheFileGroupIsReadWhileDocumentsSetIt) {
    const std::string groups[2] = {idText(77), "fedcba98-7654-3210-fedc-ba9876543210"};
    std::atomic<bool> done{false};
    std::thread session([&] {
        json doc = document(json::array());
        // The groups alternate from index 0, so the last round, 399, leaves groups[1], the value
        // checked after the join.
        for (int i = 0; i < 400; ++i) {
            doc["fileGroupId"] = groups[i % 2];
            VLCore::DocumentInfo::instance().load(doc);
        }
        done = true;
    });
    const auto board = VLCore::getChannelBoard();
    int torn = 0;
    while (!done) {
        const std::string group = board->getFileGroupId().str();
        // The empty id is allowed as well, because the reader may run before the first load has
        // set a group.
        if (group != groups[0] && group != groups[1] && group != VLCore::Guid().str()) ++torn;
    }
    // Joined before the final read, so the last load is certain to have finished.
    session.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(board->getFileGroupId().str(), groups[1]);
}

TEST(DocumentPage, ReadsItsSummary) {
    VLCore::DocumentPage page;
    // A fractional page number is cut, not rounded: 2.9 gives 2.
    EXPECT_TRUE(page.fromJson(VLCore::JsonData(
        json{{"pageNo", 2.9}, {"pageId", "p"}, {"documentId", "d"}, {"title", "t"}})));
    EXPECT_EQ(page.getPageNo(), 2);
    EXPECT_EQ(page.getPageId(), "p");
    // Caught by hand so that the message can be compared too; FAIL covers the case where nothing
    // is thrown. The text is the JSON library's own, so a change of its wording would show up
    // here.
    try {
        page.fromJson(VLCore::JsonData(json{{"pageNo", "2"}}));
        FAIL();
    } catch (const json::type_error& e) {
        EXPECT_STREQ(e.what(),
                     "[json.exception.type_error.302] type must be number, but is string");
    }
}
