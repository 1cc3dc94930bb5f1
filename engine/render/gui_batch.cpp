/*
 * Gathers overlay geometry on the CPU into vertex, index and command lists that the accessors hand
 * out. Both drawQuad overloads end in drawTriangles, which checks its input, asks commandFor for a
 * command and appends to the lists. The scissor is state read at draw time, so changing it affects
 * later calls but not geometry already added.
 */
#include "engine/render/gui_batch.h"

namespace engine {

void GuiBatch::begin(int screenWidth, int screenHeight) {
    width_ = screenWidth;
    height_ = screenHeight;
    scissor_.reset();
    vertices_.clear();
    indices_.clear();
    commands_.clear();
}

void GuiBatch::setScissor(const Rect& pixels) { scissor_ = pixels; }
void GuiBatch::clearScissor() { scissor_.reset(); }

// Compares with the last command only, so draw order survives: textures A, B, A give three
// commands.
GuiBatch::Command& GuiBatch::commandFor(const Texture* texture) {
    if (!commands_.empty()) {
        Command& last = commands_.back();
        bool sameScissor = last.scissor.has_value() == scissor_.has_value() &&
                           (!scissor_ || *last.scissor == *scissor_);
        if (last.texture == texture && sameScissor) return last;
    }
    Command c;
    c.texture = texture;
    c.scissor = scissor_;
    // Needs indices_ as it is before the new triangles go in, so drawTriangles calls this first.
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    commands_.push_back(c);
    return commands_.back();
}

void GuiBatch::drawQuad(const Rect& r, const Texture* texture, Color color, const Rect& uv) {
    Color32 c(color);
    // Screen y runs down while texture v runs up: the top edge takes the high v.
    GuiVertex corners[4] = {
        {{r.x, r.y}, {uv.x, uv.yMax()}, c},
        {{r.xMax(), r.y}, {uv.xMax(), uv.yMax()}, c},
        {{r.xMax(), r.yMax()}, {uv.xMax(), uv.y}, c},
        {{r.x, r.yMax()}, {uv.x, uv.y}, c},
    };
    drawQuad(corners, texture);
}

void GuiBatch::drawQuad(const GuiVertex corners[4], const Texture* texture) {
    static const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(corners, 4, quad, 6, texture);
}

void GuiBatch::drawTriangles(const GuiVertex* vertices, size_t vertexCount, const uint32_t* indices,
                             size_t indexCount, const Texture* texture) {
    if (!vertices || !indices || indexCount == 0) return;
    // Checked before anything is appended, so a rejected call leaves the batch unchanged.
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return;  // a bad index would read past the batch
    Command& c = commandFor(texture);
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    // Rebases local indices: a second quad has base 4 and adds 4, 5, 6, 4, 6, 7.
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
    c.indexCount += static_cast<uint32_t>(indexCount);
}

}  // namespace engine
