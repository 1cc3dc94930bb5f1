/*
 * Builds a throwaway self-signed certificate with OpenSSL and runs an HTTPS server with it on a
 * thread of its own. The certificate files must be written first, since the server loads them in
 * its constructor, and callers check running() before using the port. A mutex, a condition
 * variable and a flag let handlers block until the test releases them.
 */
#include "https_test_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>

namespace {

// The context names the certificate as both issuer and subject, and the "hash" key identifier is
// computed from its public key, so the key must be set before this is called. X509_add_ext stores
// a copy, which is why the extension is freed here.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    return true;
}

}  // namespace

TestCertificate makeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& stem,
                                          const std::string& subjectAltName) {
    TestCertificate out{dir / (stem + "-cert.pem"), dir / (stem + "-key.pem")};
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    // The mask keeps the serial number non-negative and within 31 bits.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(std::hash<std::string>{}(stem) & 0x7fffffff));
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(stem.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    // Marked as an authority, the certificate can serve as its own trust anchor when a client is
    // given it as caFile.
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_subject_alt_name, subjectAltName.c_str());
    addExtension(cert, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers everything set above.
    X509_sign(cert, key, EVP_sha256());

    FILE* f = std::fopen(out.certFile.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(out.keyFile.c_str(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

HttpsTestServer::HttpsTestServer(const TestCertificate& certificate)
    : server_(certificate.certFile.c_str(), certificate.keyFile.c_str()) {
    // Leaves port_ at -1 and starts no thread, so running() is false and the destructor has
    // nothing to join.
    if (!server_.is_valid()) return;
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsTestServer::~HttpsTestServer() {
    // Must come before the join: a handler still held would keep the server from finishing for up
    // to 20 s.
    release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void HttpsTestServer::holdUntilReleased() {
    std::unique_lock lock(mutex_);
    // The flag is never reset, so calls after a release return at once. The limit keeps a
    // forgotten release from hanging the run.
    cv_.wait_for(lock, std::chrono::seconds(20), [&] { return released_; });
}

void HttpsTestServer::release() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a waiter cannot check the flag, miss the change and then
        // sleep through the notification.
        released_ = true;
    }
    cv_.notify_all();
}
