#pragma once
// The analytics wrapper.

#include <string>
#include <vector>

class FirebaseAnalyticsManager {
public:
    // Reports a screen view of that name.
    static void LogScreen(const std::string& screenName);
    // The screen views reported so far in this run, oldest first.
    static const std::vector<std::string>& loggedScreens() { return screens_; }

    static void resetStatics() { screens_.clear(); }

private:
    static std::vector<std::string> screens_;
};
