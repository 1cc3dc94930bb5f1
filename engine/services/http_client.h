#pragma once
// HTTP GET of texts and images. A request is started from the main thread,
// runs off it, and is polled each frame through its handle:
//
//   auto request = PlatformServices::http().getText(url);
//   ... each frame: if (request->isDone()) { request->error(), request->text() }
//
// Everything but isDone() is meaningful only once isDone() has returned true.
// A failed request (no connection, bad certificate, time-out, any HTTP status
// outside 2xx, a body that does not decode, an undecodable image) has a
// non-empty error() text.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/image_decoder.h"

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* networkReachabilityName(NetworkReachability reachability);

enum class HttpRequestKind { Text, Image };

class HttpRequest {
public:
    HttpRequest(std::string url, HttpRequestKind kind);

    const std::string& url() const { return url_; }
    HttpRequestKind kind() const { return kind_; }

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    bool succeeded() const { return isDone() && error_.empty(); }
    const std::string& error() const;
    // The HTTP status, 0 when no response arrived.
    long responseCode() const;
    const std::vector<uint8_t>& bytes() const;
    std::string text() const;
    // Image requests that succeeded: the decoded RGBA image; otherwise null.
    const RgbaImage* image() const;

    // For client implementations: turns a transport result into the request's
    // result (a status outside 2xx is an error, image bodies are decoded)
    // and publishes it. Runs on the worker; called once.
    void finish(long responseCode, std::vector<uint8_t> body, std::string transportError);
    // Publishes a result as given.
    void complete(long responseCode, std::vector<uint8_t> bytes, std::string error,
                  std::optional<RgbaImage> image = std::nullopt);

private:
    std::string url_;
    HttpRequestKind kind_;
    long responseCode_ = 0;
    std::vector<uint8_t> bytes_;
    std::string error_;
    std::optional<RgbaImage> image_;
    std::atomic<bool> done_{false};
};

using HttpRequestHandle = std::shared_ptr<HttpRequest>;

struct HttpSettings {
    // A stalled server must not hold a request (and a worker) for ever.
    long timeoutMs = 30000;
    long connectTimeoutMs = 10000;
    // Empty: the system's certificate store. Tests point this at their own authority.
    std::string caFile;
    size_t maxResponseBytes = 16u * 1024u * 1024u;
    long maxRedirects = 5;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpRequestHandle getText(const std::string& url) = 0;
    // Decodes the body to RGBA off the main thread.
    virtual HttpRequestHandle getImage(const std::string& url) = 0;
    virtual NetworkReachability reachability() = 0;
};

}  // namespace engine
