/*
 * Answers HTTP requests from a table of scripted responses without touching the network. Both
 * getters go through start, which records the URL and then either answers at once or queues the
 * request for completePending. The table and the reachability are read when a request is answered,
 * not when it is made, so a response scripted in between still counts.
 */
#include "engine/services/scripted_http_client.h"

namespace engine {

HttpRequestHandle ScriptedHttpClient::getText(const std::string& url) { return start(url, HttpRequestKind::Text); }
HttpRequestHandle ScriptedHttpClient::getImage(const std::string& url) { return start(url, HttpRequestKind::Image); }

HttpRequestHandle ScriptedHttpClient::start(const std::string& url, HttpRequestKind kind) {
    auto request = std::make_shared<HttpRequest>(url, kind);
    bool now;
    {
        std::lock_guard lock(mutex_);
        requested_.push_back(url);
        now = autoComplete_;
        if (!now) pending_.push_back(request);
    }
    // Must come after the block above has released mutex_, because answer locks the same
    // non-recursive mutex.
    if (now) answer(*request);
    return request;
}

void ScriptedHttpClient::answer(HttpRequest& request) {
    ScriptedHttpResponse response;
    bool known;
    NetworkReachability reach;
    {
        std::lock_guard lock(mutex_);
        auto it = responses_.find(request.url());
        known = it != responses_.end();
        if (known) response = it->second;
        reach = reachability_;
    }
    // Checked before the table result, so even a scripted URL fails while the network is
    // unreachable.
    if (reach == NetworkReachability::NotReachable)
        return request.finish(0, {}, "Cannot connect to destination host");
    if (!known) return request.finish(0, {}, "Cannot resolve destination host");
    // A transport error forces the status to 0: a response with status 200 and transportError
    // "timeout" finishes as 0 and "timeout".
    request.finish(response.transportError.empty() ? response.status : 0,
                   std::vector<uint8_t>(response.body.begin(), response.body.end()), response.transportError);
}

NetworkReachability ScriptedHttpClient::reachability() {
    std::lock_guard lock(mutex_);
    return reachability_;
}

void ScriptedHttpClient::setReachability(NetworkReachability reachability) {
    std::lock_guard lock(mutex_);
    reachability_ = reachability;
}

void ScriptedHttpClient::respond(const std::string& url, ScriptedHttpResponse response) {
    std::lock_guard lock(mutex_);
    responses_[url] = std::move(response);
}

void ScriptedHttpClient::setAutoComplete(bool autoComplete) {
    std::lock_guard lock(mutex_);
    autoComplete_ = autoComplete;
}

void ScriptedHttpClient::completePending() {
    std::vector<HttpRequestHandle> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue under the lock; a request queued while the batch is being
        // answered waits for the next call.
        batch.swap(pending_);
    }
    for (auto& r : batch) answer(*r);
}

std::vector<std::string> ScriptedHttpClient::requestedUrls() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

}  // namespace engine
