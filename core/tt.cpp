#include "core/tt.h"

#include <cmath>

#include "engine/core/format.h"

const std::string TT::startTag = "[";
const std::string TT::endStartTag = "]";
const std::string TT::closeTag = "[-]";

std::string TT::formatDistance(float inVal) {
    // A broken odometer or race distance reads 0.0 rather than "NaN.0".
    if (!std::isfinite(inVal)) inVal = 0.0f;
    std::string text = engine::toString(inVal, "##,###.##");
    if (text.find('.') == std::string::npos) text += ".0";
    if (text.rfind('.', 0) == 0) text = "0" + text;
    // A negative fraction gets its leading zero too: "-0.5", not "-.5".
    if (text.rfind("-.", 0) == 0) text.insert(1, "0");
    return text;
}
