#pragma once

#include <string>

namespace VLTest {

// A certificate authority made at test time and a server certificate it signed for 127.0.0.1
// and "localhost", all as PEM texts: TLS tests verify peers without any key kept in the tree.
struct TestCertificates {
    std::string authority;
    std::string serverCertificate;
    std::string serverKey;
};

// Made once per test executable (key generation is slow under sanitizers).
const TestCertificates& testCertificates();

}  // namespace VLTest
