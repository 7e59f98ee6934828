/*
 * Carries a light element's values through an archive, a replication message and direct loading,
 * and makes light instances from them. The archive and message routines serve reading and writing
 * alike, so the order of their calls is the format and both ends must change together. A type or
 * mode that comes from outside is held in a plain integer and range-checked before it is cast to
 * its enum. Direct loading and the post-load step both end by setting ELEMENT_LOADED.
 */
#include "engine/LightSystem/kLightSystem_Element.h"

#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Heap.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_TYPEINFO(kLightElement, kElement)
TESSAN_DEFINE_FACTORY(kLightElement, kElement)

namespace
{
void kleSinkColour(kSink& sink, kColour& c)
{
    sink.sink(c.r);
    sink.sink(c.g);
    sink.sink(c.b);
    sink.sink(c.a);
}

// The record's kLight section: its entries are read one by one so that a
// bad value names itself.
void kleTranscribeLight(kScribe& scribe, kLight& light)
{
    // The entry is read into a copy, so a type outside the range never reaches m_type. A file
    // holding 4 fails here and leaves the light's old type in place; 3, the spot light, passes.
    std::int32_t type = light.m_type;
    scribe.transcribe("Type", type);
    if (scribe.isReading() && !scribe.failed())
    {
        if (type < kLight::LIGHT_AMBIENT || type > kLight::LIGHT_SPOT)
        {
            kString message;
            message.printf("kLightElement \"Light\": type %d is not a light type 0..3 before %s",
                           static_cast<int>(type), scribe.getReader()->where().c_str());
            scribe.flagFailure(message);
            return;
        }
        light.m_type = static_cast<kLight::keLightType>(type);
    }
    scribe.transcribe("Radius", light.m_radius);
    scribe.transcribe("Ambient", light.m_ambient);
    scribe.transcribe("Diffuse", light.m_diffuse);
    scribe.transcribe("Specular", light.m_specular);
    scribe.transcribe("Strength", light.m_strength);
    scribe.transcribe("ConstantAttenuation", light.m_constantAttenuation);
    scribe.transcribe("LinearAttenuation", light.m_linearAttenuation);
    scribe.transcribe("QuadraticAttenuation", light.m_quadraticAttenuation);
    // Directions come from the instances' orientation; the entry stays for
    // the files' sake.
    kVectorF3 direction(0.0f, 0.0f, 0.0f);
    scribe.transcribe("Direction", direction);
    scribe.transcribe("SpotAngle", light.m_spotAngle);
    scribe.transcribe("SpotExponent", light.m_spotExponent);
}
} // namespace

void transcribeLight(kScribe& scribe, kLight& light)
{
    scribe.transcribeSection("Light", [&] { kleTranscribeLight(scribe, light); });
}

bool kLightElementSeed::sink(kSink& s)
{
    s.sink(id);
    s.sink(systemName);
    // A sink works on references in both directions: when writing, this copy carries the value
    // out; when reading, it receives a number that is stored only after the check below.
    std::int32_t type = light.m_type;
    s.sink(type);
    s.sink(light.m_radius);
    kleSinkColour(s, light.m_ambient);
    kleSinkColour(s, light.m_diffuse);
    kleSinkColour(s, light.m_specular);
    s.sink(light.m_strength);
    s.sink(light.m_constantAttenuation);
    s.sink(light.m_linearAttenuation);
    s.sink(light.m_quadraticAttenuation);
    s.sink(light.m_spotAngle);
    s.sink(light.m_spotExponent);
    s.sink(castsShadows);
    std::int32_t m = mode;
    s.sink(m);
    // A message from outside: a type or mode no light has fails the seed.
    if (!s.isGood() || type < kLight::LIGHT_AMBIENT || type > kLight::LIGHT_SPOT || m < LIGHT_UPDATE_STATIC ||
        m > LIGHT_UPDATE_DYNAMIC_IMMEDIATE)
        return false;
    // Storing back changes nothing when the sink was writing. When the check above fails, the
    // other fields may already hold the message's values, so a seed that returned false must not
    // be used.
    light.m_type = static_cast<kLight::keLightType>(type);
    mode = static_cast<keLightUpdateMode>(m);
    return true;
}

void kLightElement::loadElement(const kLight& light, bool castsShadows, keLightUpdateMode mode)
{
    m_light = light;
    m_castsShadows = castsShadows;
    m_mode = mode;
    setStateFlags(ELEMENT_LOADED);
}

kInstance* kLightElement::createInstance(const kTransform& transform)
{
    // The radius is handed over as a value at creation. loadElement does not itself pass a new
    // radius on to instances made earlier.
    return admit(new (lightHeapOf(this))
                     kLightInstance(*this, transform, m_light.m_radius, INSTANCE_PROPERTIES));
}

bool kLightElement::generateReplicationMessage(kSink& sink, std::uint16_t id) const
{
    // The kind byte lies outside the seed, so a reader has to take it off the sink before it calls
    // kLightElementSeed::sink.
    unsigned char kind = REPLICATION_MESSAGE;
    sink.sink(kind);
    // Sinking needs fields it can write to, and this method is const, so the values travel in a
    // copy.
    kLightElementSeed seed;
    seed.id = id;
    const kLightSystem* system = getComponent() ? kLightSystem::get() : nullptr;
    seed.systemName = system ? system->getName() : kString();
    seed.light = m_light;
    seed.castsShadows = m_castsShadows;
    seed.mode = m_mode;
    seed.sink(sink);
    return true;
}

void kLightElement::scribecall_transcribe(kScribe& scribe)
{
    kElement::scribecall_transcribe(scribe);
    const std::int32_t revision = scribe.transcribeRevision("kLightElement", LIGHT_REVISION, LIGHT_REVISION);
    // With another revision the light, shadow and mode entries are not touched and the members
    // keep their values.
    if (revision != LIGHT_REVISION)
        return;
    transcribeLight(scribe, m_light);
    scribe.transcribe("Shadows", m_castsShadows);
    std::int32_t mode = m_mode;
    scribe.transcribe("Mode", mode);
    // Writing is finished here. A failure flagged while the light was read also stops here, so the
    // mode is neither judged nor stored after it.
    if (!scribe.isReading() || scribe.failed())
        return;
    if (mode < LIGHT_UPDATE_STATIC || mode > LIGHT_UPDATE_DYNAMIC_IMMEDIATE)
    {
        kString message;
        message.printf("kLightElement \"Mode\": %d is not an update mode 0..2 before %s",
                       static_cast<int>(mode), scribe.getReader()->where().c_str());
        scribe.flagFailure(message);
        return;
    }
    m_mode = static_cast<keLightUpdateMode>(mode);
}

void kLightElement::scribecall_onPostLoad(kScribe& scribe)
{
    kElement::scribecall_onPostLoad(scribe);
    // An element from an archive does not pass through loadElement, so the flag has to be set here
    // as well.
    setStateFlags(ELEMENT_LOADED);
}
