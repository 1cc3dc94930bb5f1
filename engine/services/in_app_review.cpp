/*
 * Plays a store review flow from scripted results. Each call counts itself and copies the scripted
 * error and delay under the mutex, then posts the callback to the callback thread after the lock
 * is released. The ids handed out by requestReviewFlow are what launchReviewFlow checks its
 * argument against, so a request has to come first.
 */
#include "engine/services/in_app_review.h"

#include "engine/core/log.h"

namespace engine {

const char* reviewErrorName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::NoActiveActivity: return "NoActiveActivity";
        case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
        case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
        case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
        case ReviewErrorCode::InvalidReviewInfo: return "InvalidReviewInfo";
        case ReviewErrorCode::InternalError: return "InternalError";
    }
    return "InternalError";
}

void ScriptedInAppReview::requestReviewFlow(RequestCallback done) {
    ReviewErrorCode error;
    std::chrono::milliseconds delay;
    std::shared_ptr<ReviewInfo> info;
    {
        std::lock_guard lock(mutex_);
        ++requestCalls_;
        error = requestError_;
        delay = requestDelay_;
        // An id is issued only on success; on a scripted error the callback gets a null info and
        // the next id is not used up.
        if (error == ReviewErrorCode::NoError) {
            info = std::make_shared<ReviewInfo>();
            info->id = nextId_++;
            lastIssuedId_ = info->id;
        }
    }
    // The lambda holds copies and never touches this object's fields, so it needs no lock. A null
    // callback is allowed and simply not called.
    thread_.post([done = std::move(done), info, error] { if (done) done(info, error); }, delay);
}

void ScriptedInAppReview::launchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback done) {
    ReviewErrorCode error;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        ++launchCalls_;
        // The scripted error is only a starting point: a bad info replaces it with
        // InvalidReviewInfo. With one id issued, an info with id 2 is refused, as is a default one
        // with id 0. A scripted failure does not mark the id as used, so the same info can be
        // launched again.
        error = launchError_;
        delay = launchDelay_;
        // Review information is good for one launch, as the store's is.
        if (!info || info->id == 0 || info->id == lastUsedId_ || info->id > lastIssuedId_)
            error = ReviewErrorCode::InvalidReviewInfo;
        else if (error == ReviewErrorCode::NoError)
            lastUsedId_ = info->id;
    }
    if (error == ReviewErrorCode::NoError) Log::log("In-app review stand-in: review flow shown");
    thread_.post([done = std::move(done), error] { if (done) done(error); }, delay);
}

// Applies to later requests until changed; one already posted keeps the error and delay it copied.
void ScriptedInAppReview::setRequestResult(ReviewErrorCode error, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    requestError_ = error;
    requestDelay_ = delay;
}

void ScriptedInAppReview::setLaunchResult(ReviewErrorCode error, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    launchError_ = error;
    launchDelay_ = delay;
}

int ScriptedInAppReview::requestCalls() const {
    std::lock_guard lock(mutex_);
    return requestCalls_;
}

int ScriptedInAppReview::launchCalls() const {
    std::lock_guard lock(mutex_);
    return launchCalls_;
}

}  // namespace engine
