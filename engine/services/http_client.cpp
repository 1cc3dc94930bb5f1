/*
 * Carries a request's result from the worker to the polling thread. finish judges the transport
 * outcome and decodes images, then complete stores the fields and sets done_ last. The getters
 * test done_ first and give empty values until then, so a reader never sees a half-written result.
 */
#include "engine/services/http_client.h"

namespace engine {

const char* networkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

namespace {
// The getters return references, so the not-yet-done case needs objects that outlive the call.
const std::string kEmpty;
const std::vector<uint8_t> kNoBytes;
}  // namespace

HttpRequest::HttpRequest(std::string url, HttpRequestKind kind) : url_(std::move(url)), kind_(kind) {}

const std::string& HttpRequest::error() const { return isDone() ? error_ : kEmpty; }
long HttpRequest::responseCode() const { return isDone() ? responseCode_ : 0; }
const std::vector<uint8_t>& HttpRequest::bytes() const { return isDone() ? bytes_ : kNoBytes; }

std::string HttpRequest::text() const {
    const auto& b = bytes();
    return std::string(b.begin(), b.end());
}

const RgbaImage* HttpRequest::image() const {
    if (!isDone() || !error_.empty() || !image_) return nullptr;
    return &*image_;
}

void HttpRequest::finish(long responseCode, std::vector<uint8_t> body, std::string transportError) {
    // A transport error wins over the status: a 200 whose body broke off still fails, keeping its
    // code and the bytes received.
    if (!transportError.empty()) return complete(responseCode, std::move(body), std::move(transportError));
    // Only a 2xx status carries the thing asked for: a redirect that could not
    // be followed, or any other status, hands over a server's page instead.
    if (responseCode < 200 || responseCode > 299)
        return complete(responseCode, std::move(body), "HTTP error " + std::to_string(responseCode));
    if (kind_ == HttpRequestKind::Image) {
        std::string decodeError;
        // Decoding happens before done_ is set, so the poller never waits on it. The body is only
        // read here and is moved afterwards.
        auto decoded = ImageDecoder::decodeRgba(body, &decodeError);
        if (!decoded) return complete(responseCode, std::move(body), "Image decode failed: " + decodeError);
        return complete(responseCode, std::move(body), {}, std::move(decoded));
    }
    complete(responseCode, std::move(body), {});
}

void HttpRequest::complete(long responseCode, std::vector<uint8_t> bytes, std::string error,
                           std::optional<RgbaImage> image) {
    if (isDone()) return;
    responseCode_ = responseCode;
    bytes_ = std::move(bytes);
    error_ = std::move(error);
    image_ = std::move(image);
    // The release store pairs with the acquire load in isDone: whoever sees true also sees the
    // fields written above. Nothing may be written after it.
    done_.store(true, std::memory_order_release);
}

}  // namespace engine
