/*
 * Keeps the list of selectors and switches their objects to suit a track number. A selector enters
 * the list through its own onDisable, which reaches the manager by the static self handle and does
 * nothing while that handle is empty.
 */
#include "races/race_selector_manager.h"

#include <algorithm>

#include "races/race_manager.h"

engine::Handle<RaceSelectorManager> RaceSelectorManager::self;

void RaceSelector::onDisable() {
    if (RaceSelectorManager* manager = RaceSelectorManager::self.get()) manager->UpdateStatList(this);
}

// The number wraps onto the unique levels: with 8 of them, track 10 shows the selectors whose
// lev[2] is set.
void RaceSelectorManager::enableFor(int inVal, bool forceAll) {
    // C-style remainder: a negative track number matches no lev flag.
    const int k = RaceManager::numUniqueLevels > 0 ? inVal % RaceManager::numUniqueLevels : -1;
    for (const auto& s : selectors) {
        RaceSelector* selector = s.get();
        if (!selector) continue;
        const bool want = forceAll || selector->showsFor(k);
        if (selector->gameObject()->activeSelf() != want) selector->gameObject()->setActive(want);
    }
}

void RaceSelectorManager::hideDynStuff() {
    if (engine::GameObject* stuff = dynStuff.get()) stuff->setActive(false);
}

void RaceSelectorManager::showDynStuff() {
    if (engine::GameObject* stuff = dynStuff.get()) stuff->setActive(true);
}

void RaceSelectorManager::UpdateStatList(RaceSelector* inSelector) {
    if (inSelector && std::none_of(selectors.begin(), selectors.end(),
                                   [&](const engine::Handle<RaceSelector>& s) { return s.get() == inSelector; }))
        selectors.emplace_back(inSelector);
    // Walks backwards so that an erase shifts only entries already checked.
    for (size_t i = selectors.size(); i-- > 0;)
        if (!selectors[i]) selectors.erase(selectors.begin() + static_cast<std::ptrdiff_t>(i));
}
