/*
 * Makes showMesh hide the object during a mission, unless m_alwaysEnabled overrides it.
 */
#include "world/c_network_coin.h"

#include "world/mission_manager.h"

bool CNetworkCoin::secondaryCheck() { return !MissionManager::currentMission; }
