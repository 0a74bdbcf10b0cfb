/*
 * Runs a table of schemes through one ServerInfo and checks what set returns and which fields it
 * leaves behind, on acceptance and on refusal.
 */
#include "io/server_info.h"

#include <gtest/gtest.h>

TEST(ServerInfo, AcceptsExactlyTheFiveLowerCaseSchemes) {
    const struct {
        const char* scheme;
        bool accepted;
        // Read for accepted rows only.
        int protocol;
    } cases[] = {
        {"http", true, VLIO::kProtocolHttp},      {"https", true, VLIO::kProtocolHttps},
        {"ws", true, VLIO::kProtocolWs},          {"wss", true, VLIO::kProtocolWss},
        {"socks5", true, VLIO::kProtocolSocks5},  {"HTTP", false, VLIO::kProtocolSocks5},
        {"ftp", false, VLIO::kProtocolSocks5},    {"", false, VLIO::kProtocolSocks5},
        {"https ", false, VLIO::kProtocolSocks5},
    };
    // Shared by all rows, so order matters: "socks5" must stay the last accepted row, since
    // refused ones expect its protocol to remain.
    VLIO::ServerInfo info;
    for (const auto& c : cases) {
        // Clears the previous row's value, so a match proves this call wrote it.
        if (c.accepted) info.protocol = -1;
        EXPECT_EQ(info.set("host", "8080", c.scheme), c.accepted) << c.scheme;
        // A refused scheme keeps the protocol the last accepted one set.
        EXPECT_EQ(info.protocol, c.accepted ? c.protocol : VLIO::kProtocolSocks5) << c.scheme;
        // Checked for refused rows too: set stores all three texts even when it returns false.
        EXPECT_EQ(info.scheme, c.scheme);
        EXPECT_EQ(info.host, "host");
        EXPECT_EQ(info.port, "8080");
    }
}
