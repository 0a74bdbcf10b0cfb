#include "connection_probe.h"
#include "io/velorin_service.h"
#include "networking/transfer_client.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

namespace {

using mardusk::whiteboard::networking::kTransferFailureText;
using mardusk::whiteboard::networking::transfer_client;

// wss and https against a stand-in whose certificate a CA made by the test signed.
class Tls : public ::testing::Test {
protected:
    Tls()
        : m_certificates(VLTest::makeTestCertificates(m_dir.path(), "IP:127.0.0.1")),
          m_server(m_certificates.serverChainFile, m_certificates.serverKeyFile) {}
    // The service outlives the fixture, so the setting is emptied here to keep this CA from
    // reaching later tests.
    ~Tls() override { VLIO::VelorinService::instance().setConfig("TlsCaFile", ""); }

    // True when a wss connection to the host opened; false when it failed.
    bool opens(const std::string& host) {
        ConnectionProbe probe;
        probe.connection->connect("wss://" + host + ":" + m_server.portText() + "/websocket");
        // Either event may come first, so the loop polls for both in 50 ms turns. After an open,
        // the result is true only if the close also ends with code 1000.
        for (;;) {
            if (probe.waitFor("open", 1, std::chrono::milliseconds(50))) {
                probe.connection->close();
                return probe.waitFor("close:1000:");
            }
            if (probe.waitFor("fail:", 1, std::chrono::milliseconds(50))) return false;
        }
    }

    std::string fetch(const std::string& host) {
        return transfer_client().post_string(
            "https://" + host + ":" + m_server.portText() + "/Velorin/chat/getChatList", "a=1");
    }

    // Members are built in this order, and the order matters: the certificates need the directory,
    // and the server needs the certificates.
    VLTest::TempDir m_dir;
    VLTest::TempDir m_otherDir;
    VLTest::TestCertificates m_certificates;
    VLTest::StandIn m_server;
};

TEST_F(Tls, VerifiesTheServerAgainstTheConfiguredCa) {
    auto& service = VLIO::VelorinService::instance();
    const std::string reply = "{\"state\":true,\"result\":[]}";

    service.setConfig("TlsCaFile", "");
    EXPECT_FALSE(opens("127.0.0.1")) << "system CAs alone don't know the test CA";
    EXPECT_EQ(fetch("127.0.0.1"), kTransferFailureText);

    service.setConfig("TlsCaFile", m_certificates.caFile.c_str());
    EXPECT_TRUE(opens("127.0.0.1"));
    EXPECT_EQ(fetch("127.0.0.1"), reply);
    EXPECT_FALSE(opens("localhost")) << "the certificate names only 127.0.0.1";
    EXPECT_EQ(fetch("localhost"), kTransferFailureText);

    // The new certificate names the same address, so the signer is the one difference. A separate
    // directory keeps its files apart from those the server was started with.
    const auto other = VLTest::makeTestCertificates(m_otherDir.path(), "IP:127.0.0.1");
    service.setConfig("TlsCaFile", other.caFile.c_str());
    EXPECT_FALSE(opens("127.0.0.1")) << "another CA";
    EXPECT_EQ(fetch("127.0.0.1"), kTransferFailureText);
}

}  // namespace
