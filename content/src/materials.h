#pragma once

// The plain coloured materials the generated props and figures are painted with.

#include <memory>

#include "engine/math/color.h"
#include "engine/render/material.h"

namespace content_materials {

// A material of its own, named so a scene dump or a test can tell the parts apart.
inline engine::MaterialPtr named(const char* name, engine::Color color, const char* shader = "Standard") {
    auto m = std::make_shared<engine::Material>(shader);
    m->name = name;
    m->setColor(color);
    return m;
}

}  // namespace content_materials
