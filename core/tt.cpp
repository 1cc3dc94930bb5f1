#include "core/tt.h"

#include "engine/core/format.h"

const std::string TT::startTag = "[";
const std::string TT::endStartTag = "]";
const std::string TT::closeTag = "[-]";

std::string TT::formatDistance(float inVal) {
    std::string text = engine::toString(inVal, "##,###.##");
    if (text.find('.') == std::string::npos) text += ".0";
    if (text.rfind('.', 0) == 0) text = "0" + text;
    return text;
}
