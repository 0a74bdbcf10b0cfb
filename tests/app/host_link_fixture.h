#pragma once

#include "app/app_fixture.h"

#include <memory>

namespace VLTest {

// The program's host link server, listening at the world's port from the first call on.
bool host_link_listening();

// The program's host link server, listening (once per process) at the world's port, with one
// connected front-end. The front-end leaves at the end of each test, and the test waits until
// the server saw it go, so that the next test's front-end is the first again.
class HostLinkTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<HostLinkClient> m_client;
};

}  // namespace VLTest
