/*
 * Drives a scripted push service whose callbacks run on its own thread, and checks what arrives on
 * the main thread. Completions and handlers post small lambdas to MainThreadQueue, and those
 * append to the shared list when the test drains the queue. Checks on that list therefore come
 * after settle().
 */
#include "services_fixture.h"

#include "engine/services/push_messaging.h"

using namespace engine;
using namespace std::chrono_literals;

class PushMessagingTest : public ServicesTest {
protected:
    ScriptedPushMessaging messaging;
    std::vector<std::string> seen;  // main thread only

    // The text is built while the callback runs, so the posted lambda carries its own copy and
    // does not depend on the result reference afterwards. Only the append to `seen` waits for the
    // main thread.
    PushMessaging::Completion record(std::string what) {
        return [this, what](const TaskResult& r) {
            std::string text = what + (r.status == TaskStatus::Completed  ? " completed"
                                       : r.status == TaskStatus::Faulted ? " faulted: " + r.error
                                                                         : " cancelled");
            MainThreadQueue::post([this, text] { seen.push_back(text); });
        };
    }
    void settle() {
        // The wait comes first so that the callbacks have already posted their work; draining
        // first could leave that work in the queue.
        messaging.callbackThread().waitIdle();
        MainThreadQueue::drain();
    }
};

TEST_F(PushMessagingTest, TopicResultsAreScriptedPerTopic) {
    messaging.scriptTopic("NEWS", {TaskStatus::Faulted, "SERVICE_NOT_AVAILABLE"});
    messaging.scriptTopic("SALES", {TaskStatus::Cancelled, ""});
    // This topic has no script and completes, which is the default outcome.
    messaging.subscribe("REMOTE_CONFIG", record("REMOTE_CONFIG"));
    messaging.subscribe("NEWS", record("NEWS"));
    messaging.subscribe("SALES", record("SALES"));
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"REMOTE_CONFIG completed", "NEWS faulted: SERVICE_NOT_AVAILABLE",
                                              "SALES cancelled"}));
    // Only the completed subscription is kept; the faulted and the cancelled topic do not join the
    // set.
    EXPECT_EQ(messaging.subscribedTopics(), (std::set<std::string>{"REMOTE_CONFIG"}));
    messaging.unsubscribe("REMOTE_CONFIG", record("unsubscribe"));
    settle();
    EXPECT_TRUE(messaging.subscribedTopics().empty());
}

TEST_F(PushMessagingTest, TokensAndMessagesArriveOnTheServiceThread) {
    std::thread::id where;
    messaging.setMessageReceivedHandler([&](const PushMessage& m) {
        where = std::this_thread::get_id();
        MainThreadQueue::post([this, from = m.from] { seen.push_back("message from " + from); });
    });
    // The token is set before a handler exists and is handed over when one registers, so it comes
    // ahead of the message delivered afterwards.
    messaging.setAutomaticToken("token-1");
    messaging.setTokenReceivedHandler(
        [&](const std::string& token) { MainThreadQueue::post([this, token] { seen.push_back("token " + token); }); });
    messaging.deliverMessage({"/topics/REMOTE_CONFIG", "m1", {}});
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"token token-1", "message from /topics/REMOTE_CONFIG"}));
    EXPECT_EQ(where, messaging.callbackThread().threadId());
    // The automatic token is delivered once, not on every registration.
    messaging.setTokenReceivedHandler([&](const std::string&) { MainThreadQueue::post([this] { seen.push_back("again"); }); });
    settle();
    // A second delivery would have added "again" as a third entry.
    EXPECT_EQ(seen.size(), 2u);
}
