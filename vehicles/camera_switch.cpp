#include "vehicles/camera_switch.h"

engine::Handle<engine::Transform> CameraSwitch::nextDashTarget;
engine::Handle<engine::Transform> CameraSwitch::nextFollowTarget;
engine::Handle<CameraSwitch> CameraSwitch::Instance;
