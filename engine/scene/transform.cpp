/*
 * Maintains the transform tree and its cached world poses. Setters store local values and call
 * invalidateWorld, which drops the cache, takes a new version stamp, notifies listeners and goes
 * down to the children; refreshWorld later rebuilds a pose from the parent's. Counters of valid
 * children and of listeners below let that walk skip subtrees where nobody would notice. Every
 * change of parent must therefore take this subtree out of the old ancestors' counts and add it to
 * the new ones, which countAbove does.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/detail/scene_registry.h"

namespace engine {

namespace {
// Dividing by a zero scale would make NaNs travel through the whole tree.
Vector3 divideScale(Vector3 v, Vector3 s) {
    // A zero axis yields 0: dividing (6, 4, 5) by (2, 0, 1) gives (3, 0, 5).
    return {s.x != 0.0f ? v.x / s.x : 0.0f, s.y != 0.0f ? v.y / s.y : 0.0f, s.z != 0.0f ? v.z / s.z : 0.0f};
}
}  // namespace

// Objects being destroyed keep their memory until the frame ends but take no new links.
static bool isDestroyed(const GameObject* go) { return !go || go->destroyed(); }

// Copies only the local pose; parent, children, listeners and cached state are not taken from the
// source.
Transform::Transform(const Transform& other)
    : ComponentOf<Transform>(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

uint64_t Transform::newStamp() {
    // Never reset: a reader holding a stamp from before must never see it again.
    static uint64_t next = 0;
    // The first stamp is 1, so 0 is never handed out.
    return ++next;
}

namespace {
// parent x local for two TRS matrices (bottom rows 0 0 0 1): the general
// product's sums without the terms that are known zeros, so the same floats
// come out for a little over half the work.
Matrix4x4 composeAffine(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        const float b0 = b(0, col), b1 = b(1, col), b2 = b(2, col);
        for (int row = 0; row < 3; ++row) {
            float v = a(row, 0) * b0 + a(row, 1) * b1 + a(row, 2) * b2;
            // Only the last column of b has a 1 in its bottom row, so only there is a's
            // translation added.
            r(row, col) = col == 3 ? v + a(row, 3) : v;
        }
    }
    r(3, 3) = 1.0f;
    return r;
}
}  // namespace

// The value is stored in any case, but an unchanged one does not disturb the caches or listeners
// below.
void Transform::setLocalPosition(Vector3 p) {
    bool changed = !same(p, localPosition_);
    localPosition_ = p;
    if (changed) invalidateWorld();
}

void Transform::setLocalRotation(Quaternion q) {
    bool changed = !same(q, localRotation_);
    localRotation_ = q;
    if (changed) invalidateWorld();
}

void Transform::setLocalScale(Vector3 s) {
    bool changed = !same(s, localScale_);
    localScale_ = s;
    if (changed) invalidateWorld();
}

int Transform::mutedGroup_ = -1;

// Hands out groups from 1 upwards. Group 0 is shared by listeners that cannot be muted, which
// makes it a workable fallback when the groups run out.
int Transform::newListenerGroup() {
    // Never reset: systems keep their group for the life of the program.
    static int next = 1;
    if (next >= kListenerGroups) {
        Log::error("Transform: no listener group left; the listeners join the unmuted ones");
        return 0;
    }
    return next++;
}

// Mutes one group for the lifetime of this object and restores the previous setting afterwards, so
// scopes can nest. The inner scope replaces the outer one: only one group is muted at a time.
// Group 0 or an out-of-range group mutes nothing.
Transform::MuteListeners::MuteListeners(int group) : previous_(mutedGroup_) {
    mutedGroup_ = group > 0 && group < kListenerGroups ? group : -1;
}

Transform::MuteListeners::~MuteListeners() { mutedGroup_ = previous_; }

// True when at least one listener is outside the muted group: three listeners with two of them
// muted gives 3 > 2, but with all three muted 3 > 3 fails.
bool Transform::heardHere() const {
    return listeners_.size() > (mutedGroup_ >= 0 ? listenersHere_[mutedGroup_] : 0u);
}

// Looking at direct children is enough for validity: refreshWorld asks the parent for its pose
// first, so a valid grandchild implies a valid child. Listeners must be counted over the whole
// subtree, since they want to hear even when no pose is cached.
bool Transform::childrenNotice() const {
    return validChildren_ != 0 || listenersBelowAll_ > (mutedGroup_ >= 0 ? listenersBelow_[mutedGroup_] : 0u);
}

void Transform::invalidateWorld() {
    if (!noticesChange()) return;
    // The parent counts this child only while its pose is valid, so the count drops once, on the
    // change from valid to invalid.
    if (worldValid_) {
        worldValid_ = false;
        if (parent_) --parent_->validChildren_;
    }
    inverseValid_ = false;
    // Taken before the listeners run, so that they already see the new version and a pose that
    // will be recomputed.
    worldVersion_ = newStamp();
    if (heardHere()) {
        // By index: a listener may remove itself.
        for (size_t i = 0; i < listeners_.size(); ++i) {
            const Listening l = listeners_[i];
            if (l.group == mutedGroup_) continue;
            l.listener->transformChanged(*this);
            // If the listener removed itself, the next one has moved into slot i, so the index
            // steps back to visit it. At i = 0 the unsigned index wraps round and the loop's
            // increment brings it back to 0.
            if (i >= listeners_.size() || listeners_[i].listener != l.listener) --i;
        }
    }
    if (childrenNotice())
        for (Transform* c : children_) c->invalidateWorld();
}

// Adds (+1) or removes (-1) this subtree's share in the ancestors' counts. It follows parent_, so
// call it with -1 before the link changes and with +1 after.
void Transform::countAbove(int sign) {
    if (!parent_) return;
    if (worldValid_) parent_->validChildren_ += static_cast<uint32_t>(sign);
    for (int g = 0; g < kListenerGroups; ++g) {
        // For -1 the unsigned value wraps, and adding it subtracts: with 5 listeners below an
        // ancestor and 2 leaving, 5 + 4294967294 wraps to 3.
        const uint32_t n = static_cast<uint32_t>(sign) * (listenersHere_[g] + listenersBelow_[g]);
        if (n == 0) continue;
        for (Transform* t = parent_; t; t = t->parent_) {
            t->listenersBelow_[g] += n;
            t->listenersBelowAll_ += n;
        }
    }
}

// Must run only while the pose is invalid, as each call adds one to the parent's validChildren_.
void Transform::refreshWorld() const {
    if (!parent_) {
        // Roots keep their local values exactly; the matrix is derived from them.
        world_.matrix = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        world_.position = localPosition_;
        world_.rotation = localRotation_;
        world_.lossyScale = localScale_;
    } else {
        // The parent's pose comes first, which brings stale ancestors up to date from the top
        // down.
        const WorldPose& up = parent_->world();
        world_.matrix = composeAffine(up.matrix, Matrix4x4::TRS(localPosition_, localRotation_, localScale_));
        world_.position = Vector3(world_.matrix(0, 3), world_.matrix(1, 3), world_.matrix(2, 3));
        world_.rotation = up.rotation * localRotation_;
        // Multiplied axis by axis, so a local scale of 2 under a parent's 3 gives 6; skew from
        // rotated, unevenly scaled parents shows only in the matrix.
        world_.lossyScale = Vector3::scale(localScale_, up.lossyScale);
    }
    worldValid_ = true;
    if (parent_) ++parent_->validChildren_;
}

void Transform::addChangeListener(TransformChangeListener* listener, int group) {
    if (!listener) return;
    // Adding a listener twice has no effect, and it stays in the group it first joined.
    for (const Listening& l : listeners_)
        if (l.listener == listener) return;
    if (group < 0 || group >= kListenerGroups) group = 0;
    listeners_.push_back({listener, group});
    ++listenersHere_[group];
    // Each ancestor counts the listeners beneath it, so that a change high up knows whether it
    // must walk down here.
    for (Transform* t = parent_; t; t = t->parent_) {
        ++t->listenersBelow_[group];
        ++t->listenersBelowAll_;
    }
}

void Transform::removeChangeListener(TransformChangeListener* listener) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].listener != listener) continue;
        // Read before the erase, because the ancestors' counts need it afterwards.
        const int group = listeners_[i].group;
        listeners_.erase(listeners_.begin() + static_cast<long>(i));
        --listenersHere_[group];
        for (Transform* t = parent_; t; t = t->parent_) {
            --t->listenersBelow_[group];
            --t->listenersBelowAll_;
        }
        return;
    }
}

void Transform::setPosition(Vector3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void Transform::setRotation(Quaternion q) {
    setLocalRotation(parent_ ? Quaternion::inverse(parent_->rotation()) * q : q);
}

// Needs a parent: parent_ is used without a check.
void Transform::setPositionAndRotationUnderParent(Vector3 p, Quaternion q) {
    // One walk of the subtree for both.
    setLocalPose(parent_->inverseTransformPoint(p), Quaternion::inverse(parent_->rotation()) * q, localScale_);
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    // Fetched before testing the flag. The inverse is computed on first use and kept until
    // invalidateWorld clears inverseValid_.
    const WorldPose& w = world();
    if (!inverseValid_) {
        worldToLocal_ = w.matrix.inverse();
        inverseValid_ = true;
    }
    return worldToLocal_;
}

Vector3 Transform::transformPoint(Vector3 p) const { return world().matrix.multiplyPoint3x4(p); }

Vector3 Transform::inverseTransformPoint(Vector3 p) const {
    // Recursion brings the point into the parent's space from the root down, then this level
    // undoes translation, rotation and scale in that order. With a root at x = 10 and scale 2,
    // world x = 14 becomes (14 - 10) / 2 = 2. Working from local values avoids inverting a matrix,
    // which a zero scale would make impossible.
    Vector3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
    return divideScale(Quaternion::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

// Rotation only, so scale does not change the length; transformVector applies scale as well.
Vector3 Transform::transformDirection(Vector3 d) const { return rotation() * d; }

Vector3 Transform::inverseTransformDirection(Vector3 d) const { return Quaternion::inverse(rotation()) * d; }

Vector3 Transform::transformVector(Vector3 v) const { return world().matrix.multiplyVector(v); }

Vector3 Transform::inverseTransformVector(Vector3 v) const {
    // Like inverseTransformPoint but without subtracting positions, since a vector has no
    // location.
    Vector3 inParent = parent_ ? parent_->inverseTransformVector(v) : v;
    return divideScale(Quaternion::inverse(localRotation_) * inParent, localScale_);
}

void Transform::translate(Vector3 translation, Space relativeTo) {
    if (relativeTo == Space::World)
        setPosition(position() + translation);
    else
        setPosition(position() + transformDirection(translation));
}

void Transform::translate(Vector3 translation, const Transform* relativeTo) {
    setPosition(position() + (relativeTo ? relativeTo->transformDirection(translation) : translation));
}

// Rotations applied step after step (wheels, spinners, pickups) would drift
// off unit length and start scaling what they turn; each step renormalises.
void Transform::rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        setLocalRotation(Quaternion::normalize(localRotation_ * q));
    else
        setRotation(Quaternion::normalize(q * rotation()));
}

void Transform::rotate(Vector3 axis, float angle, Space relativeTo) {
    Quaternion q = Quaternion::angleAxis(angle, axis);
    if (relativeTo == Space::Self)
        setLocalRotation(Quaternion::normalize(localRotation_ * q));
    else
        setRotation(Quaternion::normalize(q * rotation()));
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float angle) {
    Quaternion q = Quaternion::angleAxis(angle, axis);
    // Swings the offset from the pivot: at (3, 0, 0) around (1, 0, 0), half a turn about y turns
    // the offset (2, 0, 0) into (-2, 0, 0) and lands at (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(Quaternion::normalize(q * rotation()));
}

void Transform::lookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 forward = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left alone.
    if (forward.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(forward, worldUp));
}

void Transform::lookAt(const Transform* target, Vector3 worldUp) {
    if (target) lookAt(target->position(), worldUp);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    GameObject* go = gameObject();
    if (!go || isDestroyed(go) || (parent && isDestroyed(parent->gameObject()))) {
        Log::error("Can't re-parent a destroyed object");
        return;
    }
    // isChildOf also returns true for the transform itself. A cycle would make root() and the
    // walks over ancestors loop forever.
    if (parent && parent->isChildOf(this)) {
        Log::error("Can't make \"" + go->name() + "\" a child of itself or of its own child");
        return;
    }
    if (parent && parent->gameObject()->isTemplate() != go->isTemplate()) {
        Log::error("Can't mix template and scene objects in one tree");
        return;
    }
    // Read while the old parent is still linked; afterwards the world pose would be derived from
    // the new one.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    countAbove(-1);
    if (parent_) parent_->removeChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    countAbove(+1);
    if (worldPositionStays) {
        // Solves for the local values that give the old world pose under the new parent. Scale is
        // divided per axis: world scale 6 under a parent's 2 becomes 3. Where the parent's scale
        // is 0, the local scale becomes 0.
        localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? Quaternion::inverse(parent_->rotation()) * worldRot : worldRot;
        localScale_ = parent_ ? divideScale(worldScale, parent_->lossyScale()) : worldScale;
    }
    // Always a change: readers of the stamp (a collider joining a car body,
    // say) must hear of the new parent even where the world pose stayed.
    invalidateWorld();
    SceneRegistry::refreshActive(go);
}

// Links without setParent's checks and keeps the local values, so the world pose follows the new
// parent. It does not refresh the active state either.
void Transform::linkUnder(Transform* parent) {
    countAbove(-1);
    if (parent_) parent_->removeChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    countAbove(+1);
    invalidateWorld();
}

// The local values stay as they are and so become the world pose.
void Transform::unlinkFromParent() {
    if (!parent_) return;
    countAbove(-1);
    parent_->removeChild(this);
    parent_ = nullptr;
    invalidateWorld();
}

void Transform::removeChild(Transform* child) { std::erase(children_, child); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::error("Transform child index out of range");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::find(const std::string& nameOrPath) const {
    const Transform* at = this;
    size_t start = 0;
    // Each pass matches one path part among the direct children: "arm/hand" looks for arm here,
    // then for hand below it. The first child with the name wins, without trying later namesakes,
    // and a part that is not found ends the search with null.
    while (at && start <= nameOrPath.size()) {
        size_t slash = nameOrPath.find('/', start);
        std::string part = nameOrPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(at);
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::getSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // The index counts positions after this removal: moving A to 2 in A, B, C gives B, C, A.
    // Out-of-range values are clamped to the ends.
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::setAsLastSibling() {
    // The size is one past the last slot once this child has been taken out, and the clamp turns
    // it into the end.
    if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::detachChildren() {
    // Copied because each setParent call removes a child from children_ during the loop.
    auto children = children_;
    for (Transform* c : children) c->setParent(nullptr, true);
}

}  // namespace engine
