#include "services/rating_popup_manager.h"

engine::Handle<RatingPopupManager> RatingPopupManager::instance;
