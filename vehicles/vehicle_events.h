#pragma once
// A parameterless event with removable subscribers, as the car's impact
// event needs: listeners sit beside the controller and come and go with
// their own enable state.

#include <functional>
#include <utility>
#include <vector>

class VehicleEvent {
public:
    // Returns a token for remove().
    int add(std::function<void()> fn) {
        int id = ++lastId_;
        subscribers_.push_back({id, std::move(fn)});
        return id;
    }
    void remove(int token) {
        for (size_t i = 0; i < subscribers_.size(); ++i)
            if (subscribers_[i].first == token) {
                subscribers_.erase(subscribers_.begin() + static_cast<long>(i));
                return;
            }
    }
    bool hasSubscribers() const { return !subscribers_.empty(); }
    int subscriberCount() const { return static_cast<int>(subscribers_.size()); }
    // A subscriber may remove itself (or others) while the event runs; one
    // removed that way is not called any more, since it may be a component
    // that has just been destroyed.
    void invoke() {
        auto copy = subscribers_;
        for (auto& s : copy)
            if (subscribed(s.first)) s.second();
    }

    // Subscribers hold pointers to their own components: a copied car starts
    // with none, and its components subscribe again when they are enabled.
    VehicleEvent() = default;
    VehicleEvent(const VehicleEvent&) {}
    VehicleEvent& operator=(const VehicleEvent&) { return *this; }

private:
    bool subscribed(int token) const {
        for (const auto& s : subscribers_)
            if (s.first == token) return true;
        return false;
    }

    int lastId_ = 0;
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
};
