#pragma once

#include <string>

namespace VLTest {

// A certificate authority made at run time and a server certificate it signed, as PEM files in
// a folder: tests verify TLS against a CA that exists nowhere else.
struct TestCertificates {
    std::string caFile;
    std::string serverChainFile;
    std::string serverKeyFile;
};

// The server certificate names the host in its subject alternative names ("IP:127.0.0.1" or
// "DNS:name"); the files are written into the folder (ending with '/').
TestCertificates makeTestCertificates(const std::string& folder, const std::string& subjectAltName);

}  // namespace VLTest
