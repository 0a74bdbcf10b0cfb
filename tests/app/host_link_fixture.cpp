#include "app/host_link_fixture.h"

#include "service/ipc_service.h"

#include <QFile>

namespace VLTest {

bool host_link_listening() {
    static const bool listening = [] {
        // The free port is chosen before the server binds it: another process may take it first.
        constexpr int kTries = 5;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            if (mardusk::velorin::service::ipc_service::instance()->listen()) return true;
            AppWorld::get().choose_host_link_port();
        }
        return false;
    }();
    return listening;
}

void HostLinkTest::SetUp() {
    AppTest::SetUp();
    ASSERT_TRUE(host_link_listening());
    m_client = std::make_unique<HostLinkClient>(AppWorld::get().host_link_port());
    ASSERT_TRUE(m_client->connected());
}

void HostLinkTest::TearDown() {
    if (m_client && m_client->connected()) {
        m_client->disconnect();
        // The server writes "status" when it lets its client go.
        EXPECT_TRUE(wait_until([] { return QFile::exists("status"); }));
    }
    AppTest::TearDown();
}

}  // namespace VLTest
