/*
 * Plays push messaging with scripted results, all delivered through one callback thread. Handlers,
 * topic scripts, the automatic token and the subscribed topics share one mutex, which is released
 * before user callbacks run. Topic requests take their script when called but change the topic set
 * only when the posted task runs.
 */
#include "engine/services/push_messaging.h"

namespace engine {

void ScriptedPushMessaging::setTokenReceivedHandler(TokenHandler handler) {
    std::optional<std::string> token;
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        tokenHandler_ = std::move(handler);
        // Each setAutomaticToken call yields one automatic delivery, claimed by the first
        // non-empty handler set after it. Clearing the handler does not use it up.
        if (tokenHandler_ && automaticToken_ && !automaticTokenSent_) {
            automaticTokenSent_ = true;
            token = automaticToken_;
            delay = automaticTokenDelay_;
        }
    }
    if (token) deliverToken(*token, delay);
}

void ScriptedPushMessaging::setMessageReceivedHandler(MessageHandler handler) {
    std::lock_guard lock(mutex_);
    messageHandler_ = std::move(handler);
}

void ScriptedPushMessaging::subscribe(const std::string& topic, Completion done) { run(topic, true, std::move(done)); }
void ScriptedPushMessaging::unsubscribe(const std::string& topic, Completion done) { run(topic, false, std::move(done)); }

void ScriptedPushMessaging::run(const std::string& topic, bool subscribing, Completion done) {
    TaskResult result;
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        // Scripts are looked up, not consumed, so one applies to later requests for the topic too,
        // both subscribing and unsubscribing. A topic without a script gets a default TaskResult
        // and no delay.
        if (auto it = scripts_.find(topic); it != scripts_.end()) {
            result = it->second.first;
            delay = it->second.second;
        }
    }
    thread_.post(
        [this, topic, subscribing, result, done = std::move(done)] {
            // The set changes here, so subscribedTopics() does not show a topic while its request
            // is pending, nor after a result other than Completed.
            if (result.status == TaskStatus::Completed) {
                std::lock_guard lock(mutex_);
                if (subscribing) topics_.insert(topic);
                else topics_.erase(topic);
            }
            // Called after the lock is gone and the set updated, so the completion can query or
            // subscribe again without deadlock.
            if (done) done(result);
        },
        delay);
}

void ScriptedPushMessaging::scriptTopic(const std::string& topic, TaskResult result, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    scripts_[topic] = {std::move(result), delay};
}

void ScriptedPushMessaging::setAutomaticToken(std::optional<std::string> token, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    automaticToken_ = std::move(token);
    automaticTokenDelay_ = delay;
    // Re-arms the delivery, but a handler already in place gets nothing until
    // setTokenReceivedHandler is called again.
    automaticTokenSent_ = false;
}

void ScriptedPushMessaging::deliverToken(const std::string& token, std::chrono::milliseconds delay) {
    thread_.post(
        [this, token] {
            TokenHandler handler;
            {
                std::lock_guard lock(mutex_);
                // The handler is read at delivery, so one set during the delay receives the token;
                // with none set the token is dropped. It is copied out because calling it under
                // the non-recursive mutex would deadlock if it called back into this object.
                handler = tokenHandler_;
            }
            if (handler) handler(token);
        },
        delay);
}

void ScriptedPushMessaging::deliverMessage(const PushMessage& message, std::chrono::milliseconds delay) {
    thread_.post(
        [this, message] {
            MessageHandler handler;
            {
                std::lock_guard lock(mutex_);
                // As with tokens, the handler current at delivery time gets the message, and
                // without one it is dropped, not kept for later.
                handler = messageHandler_;
            }
            if (handler) handler(message);
        },
        delay);
}

// Returns a copy, since the callback thread may change the set as soon as the lock is released.
std::set<std::string> ScriptedPushMessaging::subscribedTopics() const {
    std::lock_guard lock(mutex_);
    return topics_;
}

}  // namespace engine
