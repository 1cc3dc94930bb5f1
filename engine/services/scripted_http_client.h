#pragma once
// A stand-in HTTP client for tests and offline runs: answers come from a table
// of scripted responses by URL and are published when the test says so (at
// once by default), all on the calling thread, so tests stay deterministic.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/http_client.h"

namespace engine {

struct ScriptedHttpResponse {
    long status = 200;
    std::string body;
    // Non-empty: the request fails with this transport error (no connection, time-out...).
    std::string transportError;
};

class ScriptedHttpClient : public HttpClient {
public:
    HttpRequestHandle getText(const std::string& url) override;
    HttpRequestHandle getImage(const std::string& url) override;
    NetworkReachability reachability() override;

    void setReachability(NetworkReachability reachability);
    // Every later request for `url` gets this answer; unscripted URLs fail as unresolvable.
    void respond(const std::string& url, ScriptedHttpResponse response);
    // false: requests stay pending until completePending().
    void setAutoComplete(bool autoComplete);
    void completePending();
    std::vector<std::string> requestedUrls() const;

private:
    HttpRequestHandle start(const std::string& url, HttpRequestKind kind);
    void answer(HttpRequest& request);

    mutable std::mutex mutex_;
    std::map<std::string, ScriptedHttpResponse> responses_;
    std::vector<HttpRequestHandle> pending_;
    std::vector<std::string> requested_;
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool autoComplete_ = true;
};

}  // namespace engine
