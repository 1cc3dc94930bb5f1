/*
 * Runs HTTP requests on a small pool of worker threads fed from one queue. enqueue() hands the
 * caller a shared request handle, a worker takes it in arrival order, and perform() does the
 * blocking transfer, decodes the body and finishes the handle with a status, a body and an error
 * text. The curl callbacks collect their results in a Transfer that lives on the worker's stack.
 * One mutex guards the queue, the settings and the reachability override; no transfer runs while
 * it is held. Destruction stops running transfers and completes the requests still queued.
 */
#include "engine/services/curl_http_client.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <string_view>

namespace engine {
namespace {

std::once_flag g_curlInit;

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: tolower is undefined for negative values, which a plain char above 0x7f
    // can have.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

struct Transfer {
    std::vector<uint8_t> body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
    // Of the response being received (a redirect starts a new one).
    std::optional<std::string> contentLength;
    bool conflictingLength = false;
    std::string contentEncoding;
};

// Counts bytes as received, still encoded; decodeContent applies the same limit again to the
// decoded size. A body of exactly maxBytes passes: with a limit of 100 and 90 bytes held, 10 more
// are taken and 11 are refused.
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

// Two different lengths for one body mean a proxy and the client could
// disagree on where the response ends (the basis of response splitting);
// such a response is refused rather than guessed at.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A status line opens each response, so headers of a redirect or an interim reply must not be
    // compared with those of the next one.
    if (line.starts_with("HTTP/")) {
        t->contentLength.reset();
        t->contentEncoding.clear();
        return n;
    }
    const size_t colon = line.find(':');
    // The blank line that ends the headers lands here. Returning any count other than n would
    // abort the transfer.
    if (colon == std::string_view::npos) return n;
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "content-length") {
        // A list ("12, 12") is the same header repeated.
        size_t start = 0;
        // For "12, 12" the first pass takes "12" and sets start to 3, the second takes "12" and
        // sets start to 7, past the size of 6. Items are compared as text, so "12" and "012"
        // conflict.
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string_view::npos) comma = value.size();
            const std::string item(trim(value.substr(start, comma - start)));
            if (t->contentLength && *t->contentLength != item) {
                t->conflictingLength = true;
                return 0;  // stops the transfer
            }
            t->contentLength = item;
            start = comma + 1;
        }
    } else if (name == "content-encoding") {
        t->contentEncoding = lower(value);
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A non-zero result makes curl end with CURLE_ABORTED_BY_CALLBACK, which perform() reports as
    // a shutdown.
    return t->stopping->load() ? 1 : 0;
}

// Content codings are undone here rather than by libcurl, which hands over
// whatever a cut-short gzip stream yielded as if it were the whole body.
// Returns an error text, empty on success.
std::string decodeContent(Transfer& t) {
    const std::string coding(trim(t.contentEncoding));
    // An empty body is accepted under any coding, since a reply without content may still name
    // one.
    if (coding.empty() || coding == "identity" || t.body.empty()) return {};
    const bool gzip = coding == "gzip" || coding == "x-gzip";
    if (!gzip && coding != "deflate") return "Response body in an unsupported content encoding: " + coding;

    int windowBits = 15 + 16;  // gzip wrapper only
    if (!gzip) {
        // "deflate" should be zlib-wrapped, but some servers send a bare stream.
        const bool zlibHeader = t.body.size() >= 2 && (t.body[0] & 0x0f) == 8 &&
                                ((unsigned(t.body[0]) << 8) | t.body[1]) % 31 == 0;
        // A zlib header has 8 in its low four bits and is a multiple of 31 as a big-endian number:
        // 78 9c is 30876 = 31 * 996. A negative value tells zlib to expect no wrapper.
        windowBits = zlibHeader ? 15 : -15;
    }
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) return "Response body could not be decoded: out of memory";
    std::vector<uint8_t> out;
    std::string error;
    uint8_t chunk[16384];
    z.next_in = t.body.data();
    z.avail_in = static_cast<uInt>(std::min<size_t>(t.body.size(), UINT32_MAX));
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - z.avail_out;
        // Tested before each append, so a small body that expands enormously costs no more than
        // the limit plus one chunk. The error stays empty here because perform() words it from
        // tooLarge.
        if (out.size() + produced > t.maxBytes) {
            t.tooLarge = true;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) {
            // Concatenated gzip members are one body.
            if (gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                // The reset keeps next_in and avail_in, so decoding goes on at the next member.
                // Trailing bytes without the gzip signature are ignored.
                inflateReset(&z);
                continue;
            }
            break;
        }
        // Spare output room with no input left means the stream wanted more bytes. If the chunk is
        // full instead, zlib may still hold output, so the loop has to run again.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            error = "Response body cut short: the " + coding + " stream ends early";
            break;
        }
        if (rc != Z_OK) {
            error = "Response body could not be decoded (" + coding + "): " + (z.msg ? z.msg : "bad data");
            break;
        }
    }
    inflateEnd(&z);
    // The encoded body is replaced only after the whole stream decoded within the limit.
    if (error.empty() && !t.tooLarge) t.body = std::move(out);
    return error;
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpSettings settings, int maxWorkers)
    : settings_(std::move(settings)), maxWorkers_(maxWorkers < 1 ? 1 : maxWorkers) {
    // libcurl's global setup is done once per process, however many clients are created.
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::~CurlHttpClient() {
    std::deque<HttpRequestHandle> dropped;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between testing its wait condition and going to
        // sleep cannot miss the wake-up.
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    // Workers use this object's members, so they must end before it does. A running transfer ends
    // when onProgress sees the flag.
    for (auto& w : workers_) w.join();
    // Queued requests are completed too, so nobody holding a handle waits for an answer that never
    // comes. The mutex is not held at this point.
    for (auto& r : dropped) r->complete(0, {}, "Request aborted: the HTTP client shut down");
}

HttpRequestHandle CurlHttpClient::getText(const std::string& url) { return enqueue(url, HttpRequestKind::Text); }
HttpRequestHandle CurlHttpClient::getImage(const std::string& url) { return enqueue(url, HttpRequestKind::Image); }

HttpRequestHandle CurlHttpClient::enqueue(const std::string& url, HttpRequestKind kind) {
    auto request = std::make_shared<HttpRequest>(url, kind);
    {
        std::lock_guard lock(mutex_);
        // Threads start with the first request, so an unused client costs none. They block on the
        // mutex until this scope ends.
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
            // Stopping wins over queued work; the destructor completes what is left in the queue.
            if (stopping_) return;
            request = std::move(queue_.front());
            queue_.pop_front();
            // Each request works on its own copy, so setSettings affects requests taken from the
            // queue afterwards and not those already running.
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

    // What was asked for over TLS is never fetched in the clear: an https
    // request follows redirects to https only.
    const bool secure = lower(std::string_view(request.url()).substr(0, 8)) == "https://";
    curl_easy_setopt(curl, CURLOPT_URL, request.url().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate matches the host name, on top of the chain check
    // above.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no file given, libcurl's default certificate store applies.
    if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    // Signals cannot be used for time-outs on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only the codings decodeContent undoes are offered, and libcurl passes them through.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress callbacks are off by default; without this onProgress would not run and shutdown
    // would have to wait for the transfer or its time-out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "citydrive");

    CURLcode rc = curl_easy_perform(curl);
    // Stays 0 when no response arrived, for example after a failed connection.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A refused redirect leaves its target as the effective URL.
    std::string redirect;
    // The string belongs to the curl handle, so it is copied before the cleanup.
    if (const char* target = nullptr; curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &target) == CURLE_OK && target)
        redirect = target;
    curl_easy_cleanup(curl);

    std::string error;
    if (rc == CURLE_OK) error = decodeContent(t);
    // Our own flags come before rc: stopping from onData or onHeader also gives a curl write
    // error, which would hide the real reason.
    if (t.tooLarge) {
        error = "Response larger than " + std::to_string(settings.maxResponseBytes) + " bytes";
    } else if (t.conflictingLength) {
        error = "Response refused: it gives two different Content-Length values";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        error = "Request aborted: the HTTP client shut down";
    } else if (rc == CURLE_UNSUPPORTED_PROTOCOL && secure && lower(std::string_view(redirect).substr(0, 7)) == "http://") {
        error = "Redirect from https to plain http refused: " + redirect;
    } else if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        // The buffer stays empty when curl has no detail beyond the general text.
        if (errorBuffer[0]) error += std::string(": ") + errorBuffer;
    }
    request.finish(status, std::move(t.body), std::move(error));
}

// Looks at local interfaces and contacts no host, so a positive answer does not promise that a
// server can be reached.
NetworkReachability CurlHttpClient::reachability() {
    {
        std::lock_guard lock(mutex_);
        if (reachabilityOverride_) return *reachabilityOverride_;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An interface may have no address, so the null test must come before sa_family is read.
        // Loopback is skipped because it is up even on a machine without a network.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        int family = a->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    // The kind of link is not examined: any interface that qualifies is reported as a local area
    // network.
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void CurlHttpClient::setReachabilityOverride(std::optional<NetworkReachability> reachability) {
    std::lock_guard lock(mutex_);
    // An empty optional removes the override and brings back the interface check.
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
