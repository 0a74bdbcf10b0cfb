/*
 * Checks the hub's topic life cycle, its model lookup, its start with and without a remote chain,
 * and sending without a session. The topic and lookup tests share the process's hub instance and
 * close the topic they open, while the start tests build a local hub, which becomes the instance.
 * A chain is described in a JSON file whose path is put in the service's configuration, so it has
 * to be registered before init() runs.
 */
#include "core/hub/data_hub.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/action_sync_service.h"
#include "core/hub/channel_board.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLCore;

class DataHubs : public VLTest::EngineFixture {
protected:
    // The setting sits in the service's singleton and outlives the test: left in place, a later
    // init() would be pointed at this test's chain file.
    void TearDown() override { VLIO::VelorinService::instance().setConfig("RemoteInputChain", ""); }

    void registerRemoteChain(const std::string& json) {
        const std::string path = m_dir.file("remoteInputChain.json");
        VLTest::writeFile(path, json);
        VLIO::VelorinService::instance().setConfig("RemoteInputChain", path.c_str());
    }
};

TEST_F(DataHubs, TopicsOpenCloseAndTellTheBoard) {
    DataHub* hub = DataHub::instance();
    const auto board = getChannelBoard();
    EXPECT_FALSE(hub->closeTopic());
    EXPECT_FALSE(hub->getTopic());

    ASSERT_TRUE(hub->createTopic("first"));
    const auto first = hub->getTopic();
    EXPECT_EQ(first->getName(), "first");
    EXPECT_FALSE(first->getPage());
    // A null page is refused both here, with no page set, and below, where the refusal leaves the
    // page already set in place.
    EXPECT_FALSE(first->setPage(nullptr));
    const auto page = std::make_shared<DataModel::Page>();
    ASSERT_TRUE(first->setPage(page));
    EXPECT_EQ(board->getCurrentPage(), page) << "the board shows the topic's page";
    EXPECT_FALSE(first->setPage(nullptr));
    EXPECT_EQ(first->getPage(), page);

    // Opened without closing the first topic: createTopic replaces the open one, and the board
    // loses its page.
    ASSERT_TRUE(hub->createTopic("second"));
    EXPECT_FALSE(board->getCurrentPage()) << "the first topic closed before the second opened";
    EXPECT_EQ(hub->getTopic()->getName(), "second");
    EXPECT_EQ(first->getName(), "first") << "a holder keeps its topic alive";

    EXPECT_TRUE(hub->closeTopic());
    EXPECT_FALSE(hub->getTopic());
    EXPECT_FALSE(hub->closeTopic());
}

TEST_F(DataHubs, FindModelLooksOnlyOnTheShownPage) {
    DataHub* hub = DataHub::instance();
    const auto page = std::make_shared<DataModel::Page>();
    page->setId(newGuid());
    const auto widget = std::make_shared<DataModel::ImageWidget>();
    widget->setId(newGuid());
    page->addWidget(widget);
    EXPECT_FALSE(hub->findModel(page->getId(), page->getId())) << "no topic";

    ASSERT_TRUE(hub->createTopic("m"));
    EXPECT_FALSE(hub->findModel(page->getId(), page->getId())) << "no page yet";
    hub->getTopic()->setPage(page);
    EXPECT_EQ(hub->findModel(page->getId(), page->getId()), page);
    EXPECT_EQ(hub->findModel(page->getId(), widget->getId()), widget);
    EXPECT_FALSE(hub->findModel(page->getId(), newGuid()));
    // The widget's id is right but the page's is not: the lookup depends on the page id too, and
    // the log names both the page asked for and the one shown.
    const Guid otherPage = newGuid();
    EXPECT_FALSE(hub->findModel(otherPage, widget->getId()));
    EXPECT_TRUE(logged("can't find page_id:" + otherPage.str() +
                       ",current active page is:" + page->getId().str()));
    hub->closeTopic();
}

TEST_F(DataHubs, InitWithoutRemoteChainStillStartsTheWorkers) {
    DataHub hub;
    EXPECT_EQ(DataHub::instance(), &hub);
    ASSERT_TRUE(hub.init());
    EXPECT_FALSE(hub.getRemoteInputChain());
    EXPECT_TRUE(hub.getActionHub());
    EXPECT_TRUE(hub.getExecutorPool());
    EXPECT_TRUE(hub.getActionSyncService());
    EXPECT_TRUE(hub.getMissionPool());
}

TEST_F(DataHubs, InitBuildsAndDumpsTheRemoteChain) {
    registerRemoteChain(R"([{"filterName":"logFilter","FilterContent":{"name":"in","output":"x"}},
                            {"filterName":"jsonFilter","FilterContent":{"name":"json"}}])");
    DataHub hub;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(hub.init());
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(hub.getRemoteInputChain());
    // Filters go by the name in their FilterContent, not by filterName, and are linked in the
    // array's order: hence "in" is first and the dump reads "in-->json".
    EXPECT_EQ(hub.getRemoteInputChain()->first()->getName(), "in");
    EXPECT_TRUE(logged("create remote chain success"));
    EXPECT_TRUE(logged("chain::in-->json"));
}

TEST_F(DataHubs, InitFailsWithoutWorkersWhenTheChainDoesNotLink) {
    // The two kinds of filter of the test above in the opposite order, which does not link. init()
    // then returns false and leaves the pools and the sync service null.
    registerRemoteChain(R"([{"filterName":"jsonFilter","FilterContent":{"name":"json"}},
                            {"filterName":"logFilter","FilterContent":{"name":"l","output":"x"}}])");
    DataHub hub;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(hub.init());
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(logged("create remote chain failed"));
    EXPECT_FALSE(hub.getExecutorPool());
    EXPECT_FALSE(hub.getActionSyncService());
    EXPECT_FALSE(hub.getMissionPool());
}

TEST_F(DataHubs, SendWithoutSessionReportsFailure) {
    VLIO::VelorinService::instance().setSession(nullptr);
    EXPECT_FALSE(DataHub::instance()->send("{}", 0));
}
