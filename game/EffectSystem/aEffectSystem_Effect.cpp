/*
 * Reads effect settings from a data record and drives an effect from the callbacks of its own
 * model's animation. aEffectArchetype holds the settings and sends the shake messages; aEffect
 * owns the model, the sound component and the light. Start and loop callbacks cause shakes, loop
 * and end callbacks decide when the effect removes itself, and tags pass through aReadLightTag,
 * which edits m_light. A tag can only ask for a light: lightStep, called from tick, makes it and
 * keeps it on the bone. The model must exist before an animation is played, and must stop
 * reporting to the effect before the effect is gone.
 */
#include "game/EffectSystem/aEffectSystem_Effect.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/PropSystem/aPropSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

// Only the archetype gets a factory; an aEffect is made through instantiateGameObject.
TESSAN_DEFINE_TYPEINFO(aEffectArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aEffectArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aEffect, kGameObject)

const kToken aEffectArchetype::DDFVALUE_LOOP_TIMES("loopTimes");
// These texts are the keys looked up in the record, so changing one means changing the data with
// it.
const kToken aEffectArchetype::DDFVALUE_LIGHT_RECEIVER("lightReceiver");
const kToken aEffectArchetype::DDFVALUE_EFFECT_ANIMATION("effectAnimation");
const kToken aEffectArchetype::DDFVALUE_PROP_ELEMENT("propElement");
const kToken aEffectArchetype::DDFVALUE_EFFECT_MESH("effectMesh");
const kToken aEffectArchetype::DDFVALUE_CAMERA_SHAKE_DURATION("cameraShakeDuration");
const kToken aEffectArchetype::DDFVALUE_CAMERA_SHAKE_INTENSITY("cameraShakeIntensity");
const kToken aEffectArchetype::DDFVALUE_CAMERA_SHAKE_THRESHOLD("cameraShakeTerminalThresholdDistance");
const kToken aEffectArchetype::DDFVALUE_CONTROLLER_SHAKE_DURATION("controllerShakeDuration");
const kToken aEffectArchetype::DDFVALUE_CONTROLLER_SHAKE_INTENSITY("controllerShakeIntensity");
const kToken
    aEffectArchetype::DDFVALUE_CONTROLLER_SHAKE_THRESHOLD("controllerShakeTerminalThresholdDistance");
const kToken aEffectArchetype::DDFVALUE_SOUND_CUE_NAME_SPAWN("soundCueNameSpawn");
const kToken aEffectArchetype::DDFVALUE_IS_PERSISTENT("isPersistent");
const kToken aEffectArchetype::MESSAGE_SHAKE_CAMERA("message_shakeCamera");
const kToken aEffectArchetype::MESSAGE_SHAKE_MY_CONTROLLER("message_shakeMyController");
const char* const aEffectArchetype::ERROR_PROP_ELEMENT = "Failed to create the Prop Element.";

const kToken aEffect::LIGHT_BONE("LIGHT");
const char* const aEffect::ERROR_PROP_INSTANCE = "Failed to create the PropInstance.";

namespace
{
// Gives null when there is no world or no light system, so a caller has one result to test.
kLightComponent* lightComponentOfWorld(kWorld* world)
{
    kLightSystem* system = kLightSystem::get();
    return world && system ? world->getWorldComponentAs<kLightComponent>(*system) : nullptr;
}

// Token ids for the two small lexers below, each of which registers just the ones it needs.
enum : std::int32_t
{
    TOKEN_INTEGER = 1,
    TOKEN_DECIMAL = 2,
    TOKEN_SEPARATOR = 3,
};

// The decimal number (with a fractional part) that text begins with.
bool readDecimal(const char* text, float& out)
{
    kLexer lexer;
    // The fraction is required and no sign is accepted: "2.5" matches, "2" does not. On failure
    // out is not written, so a caller may pass a live field.
    lexer.registerToken(TOKEN_DECIMAL, kString("[0-9]+(\\.[0-9]+)"));
    if (!lexer.loadString(kString(text)) || !lexer.checkToken(TOKEN_DECIMAL))
        return false;
    out = std::strtof(lexer.getLastMatch().c_str(), nullptr);
    return true;
}

// Three integers 0..255 for red, green and blue, each followed by an
// optional "_".
bool readColour(const char* text, kColour& out)
{
    kLexer lexer;
    lexer.registerToken(TOKEN_INTEGER, kString("[0-9]+"));
    lexer.registerToken(TOKEN_SEPARATOR, kString("_"));
    if (!lexer.loadString(kString(text)))
        return false;
    float rgb[3];
    for (float& component : rgb)
    {
        if (!lexer.checkToken(TOKEN_INTEGER))
            return false;
        // Scales to 0..1, so 255 gives 1.0 and 128 gives about 0.502.
        component = static_cast<float>(std::strtod(lexer.getLastMatch().c_str(), nullptr) / 255.0);
        // The result is ignored on purpose: the separator may be missing, as it is after the last
        // number.
        lexer.checkToken(TOKEN_SEPARATOR);
    }
    // Written only once all three numbers are read, so a broken tag never leaves a half-changed
    // colour.
    out.r = rgb[0];
    out.g = rgb[1];
    out.b = rgb[2];
    return true;
}

// On a match rest points into text itself, so it lives only as long as text does; without a match
// it is left alone.
bool startsWith(const char* text, const char* head, const char*& rest)
{
    const std::size_t n = std::strlen(head);
    if (std::strncmp(text, head, n) != 0)
        return false;
    rest = text + n;
    return true;
}
} // namespace

// Strips "LIGHT_" and then tests the commands one by one. ON and OFF must match to the end of the
// tag, while the others hand what follows their prefix to a number reader. "LIGHT_RADIUS_2.5"
// leaves "2.5", sets m_radius and gives LIGHT_TAG_CHANGED; "LIGHT_RADIUS_2" has no fraction, so it
// gives LIGHT_TAG_NONE and the radius stays. A null tag also gives LIGHT_TAG_NONE.
aeLightTag aReadLightTag(const char* tag, kLight& light)
{
    const char* command = nullptr;
    if (!tag || !startsWith(tag, "LIGHT_", command))
        return LIGHT_TAG_NONE;
    const char* rest = nullptr;
    if (std::strcmp(command, "ON") == 0)
        return LIGHT_TAG_ON;
    if (startsWith(command, "COLOUR_", rest))
    {
        kColour colour = light.m_diffuse;
        if (!readColour(rest, colour))
            return LIGHT_TAG_NONE;
        // Alpha keeps each colour's own.
        for (kColour* c : {&light.m_ambient, &light.m_diffuse, &light.m_specular})
        {
            c->r = colour.r;
            c->g = colour.g;
            c->b = colour.b;
        }
        return LIGHT_TAG_CHANGED;
    }
    if (startsWith(command, "RADIUS_", rest))
        return readDecimal(rest, light.m_radius) ? LIGHT_TAG_CHANGED : LIGHT_TAG_NONE;
    if (startsWith(command, "STR_", rest))
        return readDecimal(rest, light.m_strength) ? LIGHT_TAG_CHANGED : LIGHT_TAG_NONE;
    if (std::strcmp(command, "OFF") == 0)
        return LIGHT_TAG_OFF;
    return LIGHT_TAG_NONE;
}

// ---------------------------------------------------------------------------
// aEffectArchetype

kGameObject* aEffectArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aEffect>(*this, record, err);
}

// Works through all three items even after one has turned the shake off, so values is completely
// filled whenever this returns true. For example 0.5, 1.0 and -3.0 become 0.5, 1.0 and 0.0, with
// on false.
bool aEffectArchetype::readShake(const kArchetypeRecord& record, const kToken (&items)[3], float* values,
                                 bool& on, kString& err)
{
    on = true;
    for (int i = 0; i < 3; ++i)
    {
        if (!aReadRecordItem(record, items[i], values[i], err))
            return false;
        if (values[i] < 0.0f)
            values[i] = 0.0f;
        // This also protects shakeControllers, which divides by the threshold and runs that
        // division only when the shake is on.
        if (std::fabs(values[i]) <= kMath::K_EPSILON)
            on = false;
    }
    return true;
}

// The chain stops at the first step that fails and returns false, leaving the later settings at
// their defaults. The base class comes first.
bool aEffectArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                  kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err) ||
        !m_audioFoundation.initialise(level, err) ||
        !aReadRecordItem(record, DDFVALUE_LOOP_TIMES, m_loopTimes, err) ||
        !aReadRecordItem(record, DDFVALUE_LIGHT_RECEIVER, m_lightReceiver, err) ||
        !aReadRecordItem(record, DDFVALUE_EFFECT_ANIMATION, m_effectAnimation, err) ||
        !aPropArchetype::readPropElement(record, level, DDFVALUE_EFFECT_MESH, m_propElement, err))
        return false;
    // The order of the items fixes the meaning of the indices below: 0 is the duration, 1 the
    // intensity, 2 the threshold.
    static const kToken cameraItems[3] = {DDFVALUE_CAMERA_SHAKE_DURATION, DDFVALUE_CAMERA_SHAKE_INTENSITY,
                                          DDFVALUE_CAMERA_SHAKE_THRESHOLD};
    static const kToken controllerItems[3] = {DDFVALUE_CONTROLLER_SHAKE_DURATION,
                                              DDFVALUE_CONTROLLER_SHAKE_INTENSITY,
                                              DDFVALUE_CONTROLLER_SHAKE_THRESHOLD};
    float camera[3];
    float controller[3];
    if (!readShake(record, cameraItems, camera, m_cameraShakeOn, err) ||
        !readShake(record, controllerItems, controller, m_controllerShakeOn, err))
        return false;
    m_cameraShakeDuration = camera[0];
    m_cameraShakeIntensity = camera[1];
    m_cameraShakeThreshold = camera[2];
    m_controllerShakeDuration = controller[0];
    m_controllerShakeIntensity = controller[1];
    m_controllerShakeThreshold = controller[2];
    return aReadRecordItem(record, DDFVALUE_SOUND_CUE_NAME_SPAWN, m_spawnSoundCue, err) &&
           aReadRecordItem(record, DDFVALUE_IS_PERSISTENT, m_persistent, err);
}

void aEffectArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    m_audioFoundation.onLoad(*this);
    preloadAssets(m_propElement);
}

// The base class is set up first in onLoad and released last here, so it is loaded for as long as
// the sound and the prop are.
void aEffectArchetype::onDeload() const
{
    m_audioFoundation.onDeload(*this);
    unPreloadAssets(m_propElement);
    kGameObjectArchetype::onDeload();
}

void aEffectArchetype::shakeCamera(kiGameLevel& level) const
{
    if (!m_cameraShakeOn)
        return;
    kMessageVariantArray args;
    args.add(1.0f);
    args.add(1.0f);
    level.broadcastLevelEvent(MESSAGE_SHAKE_CAMERA, args);
}

void aEffectArchetype::shakeControllers(kiGameLevel& level, const kVectorF3& position) const
{
    if (!m_controllerShakeOn)
        return;
    // Only the first two players hold rumbling controllers.
    for (std::int32_t i = 0; i < 2; ++i)
    {
        kGameObject* player = level.getLogicalPlayer(i);
        if (!player)
            continue;
        // The strength falls in a straight line with distance. With intensity 0.8 and threshold
        // 20, a player 5 units away gets 0.8 * (1 - 5 / 20) = 0.6.
        const float d = (player->getPosition() - position).length();
        kMessageVariantArray args;
        args.add(m_controllerShakeDuration);
        args.add(m_controllerShakeIntensity * (1.0f - d / m_controllerShakeThreshold));
        player->processMessage(MESSAGE_SHAKE_MY_CONTROLLER, args);
    }
}

// ---------------------------------------------------------------------------
// aEffect

aEffect::~aEffect()
{
    // Each member is tested because initialise can fail before it has made them. The listener is
    // removed before the model is told to go, so that the model cannot call back into a destroyed
    // effect.
    if (m_model)
    {
        m_model->unregisterListener(*this);
        m_model->submitDestroyTransaction();
    }
    if (m_lightInstance)
        m_lightInstance->submitDestroyTransaction();
    if (m_audio)
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->releaseAudioComponent(*m_audio, true, 0.5f);
}

// Finds an interface by the text of its name and gives its offset within this object; -1 means the
// name is not answered here.
std::ptrdiff_t aEffect::getThunk(const char* name) const
{
    if (std::strcmp(name, aiSpawnedChild::INTERFACE_NAME) == 0)
        return interfaceOffset<aiSpawnedChild>(this);
    return -1;
}

const aEffectArchetype& aEffect::getEffectArchetype() const
{
    // The cast is unchecked; it relies on initialise accepting nothing but an aEffectArchetype.
    return *static_cast<const aEffectArchetype*>(getArchetype());
}

// On failure err is filled and what was already made stays in the members, where the destructor
// finds it.
bool aEffect::initialise(const kGameObjectRecord& record, const aEffectArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    if (!aAudioSystem::makeComponent(m_audio, archetype.getAudioFoundation(), getTransform(), err))
        return false;
    m_model = aPlacePropInstance(archetype.getPropElement(), getTransform());
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_SHADOW_CASTER |
                                                 kInstance::PROPERTY_RESERVED_10 |
                                                 kInstance::PROPERTY_OCCLUSION_CULLING,
                                             false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, archetype.isLightReceiver());
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_20000, true);
    // Registered before the animation is played, so that no callback of it can be missed.
    m_model->registerListener(*this);
    // Without an animation there are no callbacks to end the effect, so a persistent one stays
    // until something else destroys it.
    if (!archetype.isPersistent())
        playEffectAnimation();
    // Tags later change the colours, radius and strength of this description; the type and
    // attenuation set here stay.
    m_light = kLight();
    m_light.m_type = kLight::LIGHT_POINT;
    m_light.m_linearAttenuation = 0.01f;
    m_lightRequested = false;
    m_lightBone = kAnimationInstance::INVALID_BONE;
    return true;
}

void aEffect::playEffectAnimation()
{
    kAnimationParams params;
    // Only 1 plays without looping and finishes through onAnimationEnd. Any other count loops, and
    // onAnimationLoop does the counting; 0 or less never reaches a limit there.
    params.m_loop = getEffectArchetype().getLoopTimes() != 1;
    m_model->playAnimation(getEffectArchetype().getEffectAnimation(), params);
}

void aEffect::onActivate()
{
    const aEffectArchetype& archetype = getEffectArchetype();
    if (m_audio && !archetype.getSpawnSoundCue().isEmpty())
        m_audio->playSoundCue(archetype.getSpawnSoundCue());
    if (!archetype.isPersistent())
        playEffectAnimation();
}

// Moves the sound and the model along with the object. The light is not moved here but in
// lightStep, because its place also depends on the bone.
void aEffect::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    if (m_audio)
        m_audio->setTransform(transform);
    if (m_model)
        m_model->submitTransformTransaction(transform);
}

void aEffect::shake()
{
    kiGameLevel* level = getGameLevel();
    if (!level)
        return;
    getEffectArchetype().shakeCamera(*level);
    getEffectArchetype().shakeControllers(*level, getPosition());
}

// The effect may be gone after this call, so callers must touch no member afterwards.
void aEffect::removeSelf()
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
}

void aEffect::onAnimationStart(const kToken&)
{
    shake();
    // If this is INVALID_BONE, lightStep leaves a light where it was made.
    m_lightBone = m_model->getBoneId(kString(LIGHT_BONE));
}

void aEffect::onAnimationLoop(const kToken&)
{
    ++m_loopCount;
    const std::int32_t loopTimes = getEffectArchetype().getLoopTimes();
    // With loopTimes 3, the first and second loop callbacks shake again and the third removes the
    // effect.
    if (loopTimes > 0 && m_loopCount >= loopTimes)
        removeSelf();
    else
        shake();
}

void aEffect::onAnimationEnd(const kToken&)
{
    removeSelf();
}

void aEffect::onAnimationTag(const kToken&, const kToken& tag, float)
{
    // The parser has already written a new colour, radius or strength into m_light, so
    // LIGHT_TAG_CHANGED needs no case. lightStep passes only the strength on to a light that
    // exists; colour and radius go in when a light is made.
    switch (aReadLightTag(tag.str(), m_light))
    {
    case LIGHT_TAG_ON:
        // A second LIGHT_ON while the light burns is ignored.
        if (!m_lightInstance)
            m_lightRequested = true;
        break;
    case LIGHT_TAG_OFF:
        // Dropping the request as well means that ON followed by OFF before the next tick makes no
        // light.
        m_lightRequested = false;
        putLightOut();
        break;
    default:
        break;
    }
}

void aEffect::putLightOut()
{
    if (!m_lightInstance)
        return;
    m_lightInstance->submitDestroyTransaction();
    // Clearing the pointer lets a later LIGHT_ON make a new light.
    m_lightInstance = nullptr;
}

void aEffect::tick(float dt)
{
    kGameObject::tick(dt);
    if (m_audio)
        m_audio->tick(dt);
    lightStep(dt);
}

// Updates the existing light before making a requested one, so a new light starts at the effect's
// own transform and moves to the bone on a later tick.
void aEffect::lightStep(float dt)
{
    if (m_lightInstance)
    {
        m_lightInstance->tick(dt);
        // While the model is inactive or has no such bone, the light keeps its last place and
        // strength.
        if (m_lightBone != kAnimationInstance::INVALID_BONE && m_model->kInstance::isActive())
        {
            kTransform bone;
            m_model->getModelSpaceBoneTransform(m_lightBone, bone);
            // The bone's scale works as a dimmer the animation can drive: scale 0.5 with
            // m_strength 1.5 gives 0.75.
            if (kABCLight* light = m_lightInstance->getRendererLight())
                light->setStrength(bone.getScale() * m_light.m_strength);
            // The bone is in model space; combining it with the effect's transform puts the light
            // in the world.
            m_lightInstance->submitTransformTransaction(bone * getTransform());
        }
    }
    if (!m_lightRequested)
        return;
    // Cleared before the attempt, so a light that cannot be made is not tried again each tick but
    // waits for another LIGHT_ON.
    m_lightRequested = false;
    kiGameLevel* level = getGameLevel();
    kLightComponent* lights = level ? lightComponentOfWorld(level->getWorld()) : nullptr;
    kLightElement* element = lights ? lights->loadElement(m_light, true, keLightUpdateMode(0)) : nullptr;
    if (!element)
        return;
    m_lightInstance = static_cast<kLightInstance*>(element->createInstance(getTransform()));
    if (m_lightInstance)
        m_lightInstance->submitActivationTransaction();
}
