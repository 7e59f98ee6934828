/*
 * Fills a table of named camera values and copies it to and from a map keyed by those names. The
 * create calls have to come first for every slot, because writing and reading walk the whole table
 * and use the stored names as keys.
 */
#include "game/InterfaceSystem/aInterfaceSystem_OrbitalCameraParams.h"

#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"

void aOrbitalCameraParams::createFloatParam(keCameraFloatParam index, const char* name, float secondValue,
                                            float value)
{
    m_floats[index].name = kToken(name);
    m_floats[index].value = value;
    m_floats[index].secondValue = secondValue;
}

void aOrbitalCameraParams::createBoolParam(keCameraBoolParam index, const char* name, bool value)
{
    m_bools[index].name = kToken(name);
    m_bools[index].value = value;
}

void aOrbitalCameraParams::WriteGameCameraParams(aGameCameraParams& map) const
{
    for (const tCameraFloatParam& param : m_floats)
        map.replace(param.name, kMessageVariant(param.value));
    for (const tCameraBoolParam& param : m_bools)
        map.replace(param.name, kMessageVariant(param.value));
}

namespace
{
// T decides which kind of variant is accepted: with T as float, a bool found under the name leaves
// the value as it was.
template <class T> void readValue(const aGameCameraParams& map, const kToken& name, T& value)
{
    // Looks the name up with find, since indexing would insert a missing one.
    const auto found = map.find(name);
    if (found == map.end())
        return;
    if (const auto* held = found->data().template CastFromBase<T>())
        value = held->m_value;
}
} // namespace

void aOrbitalCameraParams::ReadGameCameraParams(const aGameCameraParams& map)
{
    for (tCameraFloatParam& param : m_floats)
        readValue(map, param.name, param.value);
    for (tCameraBoolParam& param : m_bools)
        readValue(map, param.name, param.value);
}
