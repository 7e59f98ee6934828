#pragma once
// Derived values of the elements of a scene: local and global transforms,
// effective opacity and activity, colours and bounding boxes. The derived
// values are cached in attributes of the element itself and dropped (or
// marked dirty) when an attribute they depend on changes, through
// OnAttribute registered as an attribute trigger of the hub.
//
// Limitations:
// [ ] CalcBBox without recursion: it recurses once per tree level (the caches and their
//     invalidation do not)
#include <cstdint>

#include "ui/kernel/VZKernel_ElementHub.h"
#include "ui/kernel/VZKernel_Math.h"

namespace Vuzor
{

class CNodeFacade
{
public:
    static const std::uint32_t s_ATTRIB_TEXTBBWIDTH_ID;
    static const std::uint32_t s_ATTRIB_TEXTBBHEIGHT_ID;
    // The Euler order of node rotations: static axes Y, X, Z.
    static constexpr std::uint32_t NODE_ROTATION_ORDER = 12;

    // The hub's attribute-trigger callback.
    static bool OnAttribute(CElement& element, const std::uint32_t& attributeId, void* user);
    static void ClearDependentAttributes(CElement& element, const std::uint32_t& attributeId);
    static void DirtyTransforms(CElement& element);

    // The cached matrix (recomputed and stored first when needed); the
    // identity for an element that is not a node.
    static CMatrix GetLocalTransform(CElement& element);
    static CMatrix GetGlobalTransform(CElement& element);
    static void ConvertFromRightToLeftOrientation(CElement& element, CEulerAngles& angles);

    static float GetOpacity(CElement& element);
    static bool GetActive(CElement& element);
    static void SetActiveToDefault(CElement& element);
    static _COLOR4 GetColor(CElement& element, const std::uint32_t& attributeId);

    // Each extends box with what it finds, never clears it, and says
    // whether it found geometry.
    static bool CalcBBox(CElement& element, bool withChildren, CElementHub& hub, CBBox& box);
    static bool CalcBBoxSelf(CElement& element, CElementHub& hub, CBBox& box);
    static bool CalcModelBBox(CElement& model, CElementHub& hub, CBBox& box);
    static bool CacheModelBBox(CElement& model, CElementHub& hub);
    static bool CalcTextBBox(CElement& text, CElementHub& hub, CBBox& box);
    static void AlignBBoxXY(unsigned char horizontal, unsigned char vertical, float width, float height,
                            CBBox& box);
};

float CacheGOpacity(CElement& element);
void ClearGOpacity(CElement& element);
bool CacheGActive(CElement& element);
// Drops the element's cached activity so that it and its observers read it
// anew; an element without a cache of its own still tells its observers.
void ClearGActive(CElement& element);

// A model buffer's box from its binary vertex data (a u32 count, then
// 32-byte records starting with x, y, z) of `size` bytes, or from the text
// form; stored as "boxmin" and "boxmax". A count beyond the data is cut to
// the records present; data too short for the count word gives false.
bool ModelUtilsCalculateBBox(CElement& buffer, const unsigned char* data, std::size_t size);
bool ModelUtilsCalculateBBox(CElement& buffer, const TString& text);

} // namespace Vuzor
