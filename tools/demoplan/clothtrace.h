#pragma once
// demoplan's trace of a level's cloths (aCloth objects): whenever what a
// cloth's geometry instance holds changes, it prints
//
//   FRAME cloth NAME active|inactive GEOMETRIES VERTICES lit|unlit caster|no-caster lights LIGHTS
//
// GEOMETRIES being the renderer geometries the instance holds (1 when it is
// drawn), VERTICES those of the geometry data it draws (0 with none) and
// LIGHTS the renderer lights that reach it. A
// level without physics has no cloths, and prints nothing.
#include <cstdio>
#include <string>

#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/ClothSystem/aClothSystem_Cloth.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

namespace democloth
{
class tClothTracer
{
public:
    // name: the cloth's record name; data: the level being played (null
    // when none).
    explicit tClothTracer(const char* name) : m_name(name) {}

    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        const aCloth* cloth =
            data ? tessan_cast<aCloth>(data->m_level.getGameObjectManager().getGameObject(kToken(m_name)))
                 : nullptr;
        auto* instance = cloth ? tessan_cast<kGeometryInstance>(cloth->getGeometryInstance()) : nullptr;
        if (!instance)
        {
            m_seen.clear();
            return;
        }
        kABCGeometryData* geometry = instance->getGeometryData();
        const std::uint32_t mask = instance->getPropertyMask();
        char line[192];
        std::snprintf(line, sizeof line, "%s %s %u %u %s %s lights %d", m_name, instance->isActive() ? "active" : "inactive",
                      static_cast<unsigned>(instance->getGeometryCount()),
                      geometry ? static_cast<unsigned>(geometry->getVertices().getCount()) : 0u,
                      (mask & kInstance::PROPERTY_LIT) ? "lit" : "unlit",
                      (mask & kInstance::PROPERTY_SHADOW_CASTER) ? "caster" : "no-caster",
                      static_cast<int>(instance->getLights().getCount()));
        if (m_seen == line)
            return;
        m_seen = line;
        std::fprintf(out, "%d cloth %s\n", frame, line);
    }

private:
    const char* m_name;
    std::string m_seen;
};
} // namespace democloth
