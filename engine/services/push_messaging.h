#pragma once
// Push messaging as the game sees it: a registration token and incoming
// messages through handlers, topic subscription with a completed, faulted or
// cancelled result. Handlers and completions run on the SDK's own thread.
// The stand-in (ScriptedPushMessaging) is scriptable per topic.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/services/analytics_service.h"
#include "engine/services/sdk_callback_thread.h"

namespace engine {

struct PushMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
};

class PushMessaging {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;
    using Completion = std::function<void(const TaskResult& result)>;

    virtual ~PushMessaging() = default;
    virtual void setTokenReceivedHandler(TokenHandler handler) = 0;
    virtual void setMessageReceivedHandler(MessageHandler handler) = 0;
    virtual void subscribe(const std::string& topic, Completion done) = 0;
    virtual void unsubscribe(const std::string& topic, Completion done) = 0;
};

class ScriptedPushMessaging : public PushMessaging {
public:
    void setTokenReceivedHandler(TokenHandler handler) override;
    void setMessageReceivedHandler(MessageHandler handler) override;
    void subscribe(const std::string& topic, Completion done) override;
    void unsubscribe(const std::string& topic, Completion done) override;

    SdkCallbackThread& callbackThread() { return thread_; }
    // Results for a topic (subscribe and unsubscribe alike); default Completed at once.
    void scriptTopic(const std::string& topic, TaskResult result, std::chrono::milliseconds delay = {});
    // When set, a token is delivered (once) as soon as a token handler is registered.
    void setAutomaticToken(std::optional<std::string> token, std::chrono::milliseconds delay = {});
    // Deliver on the SDK's thread, as the service would.
    void deliverToken(const std::string& token, std::chrono::milliseconds delay = {});
    void deliverMessage(const PushMessage& message, std::chrono::milliseconds delay = {});
    std::set<std::string> subscribedTopics() const;

private:
    void run(const std::string& topic, bool subscribing, Completion done);

    mutable std::mutex mutex_;
    TokenHandler tokenHandler_;
    MessageHandler messageHandler_;
    std::map<std::string, std::pair<TaskResult, std::chrono::milliseconds>> scripts_;
    std::set<std::string> topics_;
    std::optional<std::string> automaticToken_;
    std::chrono::milliseconds automaticTokenDelay_{0};
    bool automaticTokenSent_ = false;
    SdkCallbackThread thread_{"push-messaging"};
};

}  // namespace engine
