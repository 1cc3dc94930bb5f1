#pragma once
// Data holders kept with the road tools: what the editor's mesh tool records
// on objects it has processed, and an empty road-creator marker. The game
// reads none of them.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class VaroZuva_Settings : public engine::ComponentOf<VaroZuva_Settings> {
public:
    bool showInternalValues = false;
    bool addedProperly = false;
    engine::Handle<engine::GameObject> parentGroup;
    int originalLayer = 0;
    std::string originalName = "unset";
    std::string originalTag = "unset";
    engine::Handle<engine::Transform> originalParent;
    bool isProcessed = false;
    bool wasGenerated = false;
    engine::Handle<engine::GameObject> generatedSource;
    bool useSourceDimensions = false;
    engine::Vector3 sourceDimension;
    bool useSourceOffset = false;
    engine::Vector3 sourceOffset;
    bool isSubPart = false;
    std::vector<engine::Handle<VaroZuva_Settings>> subParts;
    std::vector<engine::MeshPtr> subMeshes;
    engine::Vector3 originalPosition;
};

class Varozuva_Position : public engine::ComponentOf<Varozuva_Position> {
public:
    bool wasSet = false;
    engine::Vector3 originalLocalPosition;
};

class RoadCreator : public engine::ComponentOf<RoadCreator> {};
