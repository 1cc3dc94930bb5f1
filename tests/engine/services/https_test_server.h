#pragma once
// A loopback HTTPS server for the HTTP client's tests: a self-signed
// certificate made at start with OpenSSL, cpp-httplib serving on 127.0.0.1 at
// an ephemeral port.

#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

struct TestCertificate {
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// A self-signed certificate for `subjectAltName` (e.g. "IP:127.0.0.1"), written as PEM into `dir`.
TestCertificate makeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& stem,
                                          const std::string& subjectAltName);

class HttpsTestServer {
public:
    HttpsTestServer(const TestCertificate& certificate);
    ~HttpsTestServer();

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    httplib::SSLServer& server() { return server_; }
    // Handlers registered with holdUntilReleased() wait here until release().
    void holdUntilReleased();
    void release();
    bool running() const { return port_ > 0; }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};
