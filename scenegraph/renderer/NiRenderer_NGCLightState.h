#pragma once
// The lighting of colour channel 0 for one draw: up to eight hardware
// lights from the effect state's lights, the channel's ambient and material
// registers and its control, decided by the vertex-colour, material,
// specular and texturing properties. Light objects stay in their slots
// between draws: a light is built again only when its revision changes, and
// only moved when the camera changed since it was placed.
//
// For emboss bump mapping it also gathers, while lights are set, the
// strongest light's hardware identity (0x80 standing for a positional one),
// a total intensity and an intensity-weighted light position in eye space,
// which the texture pipeline reads.
#include <cstdint>

#include "platform/Graphics/plGraphics_State.h"
#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiDynamicEffectState;
class NiLight;
class NiPropertyState;

class NiNGCLightState : public NiMemObject
{
public:
    static constexpr int LIGHT_LIMIT = 8;
    // Where a directional light is placed, along its direction.
    static constexpr float DIRECTIONAL_DISTANCE = -1048576.0f;
    // The identity a positional strongest bump light is given.
    static constexpr std::uint32_t POSITIONAL_BUMP_LIGHT = 0x80;

    struct LightSlot
    {
        std::int32_t m_iLightIndex = -1; // the light's identity; -1 never used
        std::uint32_t m_uiRevision = 0;
        bool m_bOn = false;
        std::uint32_t m_uiCameraRevision = 0;
        pl::GxLightObj m_kLight;
    };

    NiNGCLightState();

    // Channel 0 for one draw. vertexColours comes back false when the
    // vertex colours must not drive the material. position: the drawn
    // object's world position (for weighting bump lights).
    void SetState(const NiDynamicEffectState* effects, const NiPropertyState* properties, bool& vertexColours,
                  bool normals, const NiPoint3& position);
    // Unlit drawing with white registers (screen textures).
    void SetLightOffMaterialSource(bool vertexColours);
    // The light's slot (if it has one) becomes free.
    void PurgeLight(const NiLight* light);
    // A new camera: lights placed for an older one are moved at their next
    // use.
    void SetViewMatrix(const float view[3][4]);

    void SetLightOn(const NiLight* light, bool specular, const NiColor& tint, bool bump);
    void UpdateLight(const NiLight* light, unsigned int slot, bool specular, const NiColor& tint);
    void UpdateLightPositionAndDirection(const NiLight* light, unsigned int slot);
    void UpdateBumpLightSettings(const NiLight* light, std::uint32_t id);

    static float GetBumpIntensity() { return ms_fBumpTotalIntensity; }
    static std::uint32_t GetBumpLightID() { return ms_eBumpLightID; }
    static NiPoint3 GetBumpLightLocation() { return ms_kBumpLightLocation; }

    int GetSlotsInUse() const { return m_iSlotsInUse; }
    const LightSlot& GetSlot(unsigned int slot) const { return m_akSlots[slot]; }
    std::uint8_t GetLightsOn() const { return m_ucLightsOn; }
    std::uint32_t GetCameraRevision() const { return m_uiCameraRevision; }

private:
    // Position (and direction) of the light in eye space into the slot's
    void PlaceLight(const NiLight* light, pl::GxLightObj& object);

    int m_iSlotsInUse = 0;
    LightSlot m_akSlots[LIGHT_LIMIT];
    float m_afView[3][4];
    std::uint8_t m_ucLightsOn = 0;
    std::uint32_t m_uiCameraRevision = 0;
    NiPoint3 m_kObjectPosition = NiPoint3(0.0f, 0.0f, 0.0f);
    float m_fStrongestBump = 0.0f;
    std::uint32_t m_uiPositionalBumpLights = 0;

    static std::uint32_t ms_eBumpLightID;
    static float ms_fBumpTotalIntensity;
    static NiPoint3 ms_kBumpLightLocation;
};
