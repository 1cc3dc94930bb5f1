#pragma once
// The store's in-app review flow: request the review information, then launch
// the flow with it. Both complete on a thread of the store's own with an
// error code (NoError on success). The stand-in succeeds by default and logs
// that the flow "showed"; tests script each step's error and delay.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/services/sdk_callback_thread.h"

namespace engine {

enum class ReviewErrorCode {
    NoError,
    NoActiveActivity,
    PlayStoreNotFound,
    ErrorRequestingFlow,
    ErrorLaunchingFlow,
    InvalidRequest,
    InvalidReviewInfo,
    InternalError,
};

const char* reviewErrorName(ReviewErrorCode code);

struct ReviewInfo {
    int id = 0;
};

class InAppReview {
public:
    using RequestCallback = std::function<void(std::shared_ptr<ReviewInfo> info, ReviewErrorCode error)>;
    using LaunchCallback = std::function<void(ReviewErrorCode error)>;

    virtual ~InAppReview() = default;
    virtual void requestReviewFlow(RequestCallback done) = 0;
    virtual void launchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback done) = 0;
};

class ScriptedInAppReview : public InAppReview {
public:
    void requestReviewFlow(RequestCallback done) override;
    // A missing or already used review information fails with InvalidReviewInfo.
    void launchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback done) override;

    SdkCallbackThread& callbackThread() { return thread_; }
    void setRequestResult(ReviewErrorCode error, std::chrono::milliseconds delay = {});
    void setLaunchResult(ReviewErrorCode error, std::chrono::milliseconds delay = {});
    int requestCalls() const;
    int launchCalls() const;

private:
    mutable std::mutex mutex_;
    ReviewErrorCode requestError_ = ReviewErrorCode::NoError;
    ReviewErrorCode launchError_ = ReviewErrorCode::NoError;
    std::chrono::milliseconds requestDelay_{0};
    std::chrono::milliseconds launchDelay_{0};
    int requestCalls_ = 0;
    int launchCalls_ = 0;
    int nextId_ = 1;
    int lastIssuedId_ = 0;
    int lastUsedId_ = 0;
    SdkCallbackThread thread_{"in-app-review"};
};

}  // namespace engine
