/*
 * Makes a two-level certificate chain with OpenSSL: a self-signed CA, then a server certificate
 * signed with the CA's key. makeCertificate() serves both, telling them apart by a null issuer,
 * and addExtension() fills in what each kind needs. The CA has to come first because the server
 * certificate takes its issuer name and signature from it; writePem() then stores the results as
 * three files.
 */
#include "support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace VLTest {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Key newKey() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free); }

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // Some extensions, such as the subject key identifier, are computed from the certificates in
    // this context and not from the value text alone.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("bad certificate extension");
    // X509_add_ext stores a copy, so this one still has to be freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Self-signed CA without an issuer; else a server certificate for the alternative name.
Certificate makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer,
                            EVP_PKEY* issuerKey, long serial, const std::string& altName) {
    Certificate certificate(X509_new(), X509_free);
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Valid from an hour ago until 24 * 3600 = 86400 seconds, one day, from now, so a slightly
    // slow clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate.get(),
                         issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(certificate.get(), key);
    X509* signer = issuer ? issuer : certificate.get();
    if (!issuer) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate.get(), signer, NID_subject_alt_name, altName.c_str());
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // The identifier is a hash of the public key, so X509_set_pubkey must have run. Signing comes
    // last because the signature covers the fields and extensions set above.
    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    X509_sign(certificate.get(), issuerKey, EVP_sha256());
    return certificate;
}

void writePem(const std::string& path, const std::function<void(FILE*)>& write) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + path);
    write(file);
    std::fclose(file);
}

}  // namespace

TestCertificates makeTestCertificates(const std::string& folder,
                                      const std::string& subjectAltName) {
    const Key caKey = newKey();
    const Certificate ca =
        makeCertificate("Velorin Test CA", caKey.get(), nullptr, caKey.get(), 1, "");
    const Key serverKey = newKey();
    const Certificate server =
        makeCertificate("stand-in", serverKey.get(), ca.get(), caKey.get(), 2, subjectAltName);

    TestCertificates files{folder + "ca.pem", folder + "server-chain.pem", folder + "server-key.pem"};
    writePem(files.caFile, [&](FILE* file) { PEM_write_X509(file, ca.get()); });
    // The server's own certificate comes first and its issuer second, the order in which a TLS
    // server presents a chain.
    writePem(files.serverChainFile, [&](FILE* file) {
        PEM_write_X509(file, server.get());
        PEM_write_X509(file, ca.get());
    });
    // With no cipher given the key is written unencrypted, so loading it needs no passphrase.
    writePem(files.serverKeyFile, [&](FILE* file) {
        PEM_write_PrivateKey(file, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace VLTest
