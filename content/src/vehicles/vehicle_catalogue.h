#pragma once
// The vehicle catalogue as data: the player's vehicles (the id is the row's
// place; ids are stored in the player's progress, so rows are only ever
// appended), the race opponents, the race board and the trail templates.
// Every template is registered with Resources by name; the city's
// VehicleManager lists them.

#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {
class GameObject;
}
class VehicleManager;

namespace vehicle_catalogue {

// Template names of the player's vehicles, by catalogue id.
const std::vector<std::string>& vehicleTemplates();
// Body paint of the player's vehicles, by catalogue id (the HUD's vehicle pictures).
std::vector<engine::Color> vehiclePaints();
// Template names of the race opponents.
const std::vector<std::string>& opponentTemplates();

inline constexpr const char* kCarHudTemplate = "car_hud_board";
inline constexpr const char* kBoostTrailTemplate = "trail_boost";
inline constexpr const char* kWheelTrailTemplate = "trail_wheel";
inline constexpr const char* kWindTrailTemplate = "trail_wind";

// Registers every template. Registering again drops the templates built so
// far (and the handles a catalogue holds to them).
void registerVehicleTemplates();

// Fills a catalogue with the templates (a missing one is logged by Resources
// and leaves an empty entry, so ids keep their places).
void fillCatalogue(VehicleManager& catalogue);

}  // namespace vehicle_catalogue
