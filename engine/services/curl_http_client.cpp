#include "engine/services/curl_http_client.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>

namespace engine {
namespace {

std::once_flag g_curlInit;

struct Transfer {
    std::vector<uint8_t> body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load() ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpSettings settings, int maxWorkers)
    : settings_(std::move(settings)), maxWorkers_(maxWorkers < 1 ? 1 : maxWorkers) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::~CurlHttpClient() {
    std::deque<HttpRequestHandle> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
    for (auto& r : dropped) r->complete(0, {}, "Request aborted: the HTTP client shut down");
}

HttpRequestHandle CurlHttpClient::getText(const std::string& url) { return enqueue(url, HttpRequestKind::Text); }
HttpRequestHandle CurlHttpClient::getImage(const std::string& url) { return enqueue(url, HttpRequestKind::Image); }

HttpRequestHandle CurlHttpClient::enqueue(const std::string& url, HttpRequestKind kind) {
    auto request = std::make_shared<HttpRequest>(url, kind);
    {
        std::lock_guard lock(mutex_);
        if (workers_.empty())
            for (int i = 0; i < maxWorkers_; ++i) workers_.emplace_back([this] { workerLoop(); });
        queue_.push_back(request);
    }
    wake_.notify_one();
    return request;
}

void CurlHttpClient::workerLoop() {
    for (;;) {
        HttpRequestHandle request;
        HttpSettings settings;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            request = std::move(queue_.front());
            queue_.pop_front();
            settings = settings_;
        }
        perform(*request, settings);
    }
}

void CurlHttpClient::perform(HttpRequest& request, const HttpSettings& settings) {
    CURL* curl = curl_easy_init();
    if (!curl) return request.finish(0, {}, "Could not start the HTTP request");
    Transfer t;
    t.maxBytes = settings.maxResponseBytes;
    t.stopping = &stopping_;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, request.url().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    // Signals cannot be used for time-outs on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "citydrive");

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    std::string error;
    if (t.tooLarge) {
        error = "Response larger than " + std::to_string(settings.maxResponseBytes) + " bytes";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        error = "Request aborted: the HTTP client shut down";
    } else if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        if (errorBuffer[0]) error += std::string(": ") + errorBuffer;
    }
    request.finish(status, std::move(t.body), std::move(error));
}

NetworkReachability CurlHttpClient::reachability() {
    {
        std::lock_guard lock(mutex_);
        if (reachabilityOverride_) return *reachabilityOverride_;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        int family = a->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void CurlHttpClient::setReachabilityOverride(std::optional<NetworkReachability> reachability) {
    std::lock_guard lock(mutex_);
    reachabilityOverride_ = reachability;
}

void CurlHttpClient::setSettings(const HttpSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

HttpSettings CurlHttpClient::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace engine
