#include "services/firebase_analytics_manager.h"

std::vector<std::string> FirebaseAnalyticsManager::screens_;

void FirebaseAnalyticsManager::LogScreen(const std::string& screenName) { screens_.push_back(screenName); }
