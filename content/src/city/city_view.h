#pragma once
// A look at the built city from a street corner: an offscreen frame drawn
// with a sun and a sky colour, written as a PNG. For the editor and the
// tests; the game's own cameras are elsewhere.

#include <string>

#include "engine/math/vector3.h"

// Draws one frame offscreen and writes it. False (with the reason in `error`)
// when no offscreen context can be had or the file cannot be written. The
// render system, the camera ("CityViewCamera", the main camera) and the sun
// it adds stay in the scene and are reused by the next view.
bool renderCityCorner(const std::string& path, int width, int height, std::string& error);
// The same from any eye point towards a target point.
bool renderCityView(const std::string& path, int width, int height, engine::Vector3 eye, engine::Vector3 target,
                    std::string& error);
