#pragma once
// The real HTTP client on libcurl. Requests wait in a queue served by a small
// pool of worker threads (started with the first request), so at most
// maxWorkers transfers run at once. Only http and https are spoken, also
// across redirects (and https only after an https request); certificates and
// host names are always verified. A response with two different lengths, or a
// compressed body cut short, is an error.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services/http_client.h"

namespace engine {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpSettings settings = {}, int maxWorkers = 4);
    // Aborts transfers under way; queued requests finish with an error.
    ~CurlHttpClient() override;

    HttpRequestHandle getText(const std::string& url) override;
    HttpRequestHandle getImage(const std::string& url) override;

    // Without an override: reachable when any non-loopback interface is up with an address.
    NetworkReachability reachability() override;
    void setReachabilityOverride(std::optional<NetworkReachability> reachability);

    void setSettings(const HttpSettings& settings);
    HttpSettings settings() const;

private:
    HttpRequestHandle enqueue(const std::string& url, HttpRequestKind kind);
    void workerLoop();
    void perform(HttpRequest& request, const HttpSettings& settings);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HttpRequestHandle> queue_;
    std::vector<std::thread> workers_;
    HttpSettings settings_;
    std::optional<NetworkReachability> reachabilityOverride_;
    int maxWorkers_;
    std::atomic<bool> stopping_{false};
};

}  // namespace engine
