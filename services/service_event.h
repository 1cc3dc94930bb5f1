#pragma once
// A class-wide event of the services (store ready, SDK ready, image loaded):
// any number of listeners, each removed by the token its subscription gave.
// Raising calls a snapshot of the list, so a listener may subscribe or
// unsubscribe (itself included) while the event is being raised, and
// subscriptions are safe from any thread. Listeners run on the raising
// thread; the services raise on the main thread only.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <class... Args>
class ServiceEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Token = int;

    Token subscribe(Listener listener) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*list_);
        next->push_back({++lastToken_, std::make_shared<Listener>(std::move(listener))});
        list_ = std::move(next);
        return lastToken_;
    }

    void unsubscribe(Token token) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>();
        for (const Entry& e : *list_)
            if (e.token != token) next->push_back(e);
        list_ = std::move(next);
    }

    bool subscribed(Token token) const {
        std::lock_guard lock(mutex_);
        for (const Entry& e : *list_)
            if (e.token == token) return true;
        return false;
    }

    size_t listenerCount() const {
        std::lock_guard lock(mutex_);
        return list_->size();
    }

    void raise(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        for (const Entry& e : *snapshot) {
            // A listener removed by an earlier one in this round is not called.
            if (!subscribed(e.token)) continue;
            (*e.listener)(args...);
        }
    }

    void clear() {
        std::lock_guard lock(mutex_);
        list_ = std::make_shared<List>();
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Listener> listener;
    };
    using List = std::vector<Entry>;

    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_ = std::make_shared<List>();
    Token lastToken_ = 0;
};
