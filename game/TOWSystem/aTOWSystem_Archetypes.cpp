/*
 * Reads a tug-of-war prop's settings from its archetype record and keeps them for the props made
 * from it. initialise lets the base read first, then readItems takes the bones, the challenge
 * style with its component, and the trigger method, stopping at the first error. The component
 * belongs to this archetype, and the trigger sphere exists for the collide method alone. onLoad
 * and onDeload pair the preloading of that sphere with the base's own assets.
 */
#include "game/TOWSystem/aTOWSystem_Archetypes.h"

#include <cctype>
#include <string>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/TOWSystem/aTOWSystem_TOWComponent.h"
#include "game/TOWSystem/aTOWSystem_TugOfWarProp.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

TESSAN_DEFINE_TYPEINFO(aTugOfWarPropArchetype, aPropArchetype)
TESSAN_DEFINE_FACTORY(aTugOfWarPropArchetype, aPropArchetype)

namespace
{
const kToken DDFVALUE_PARTICIPANT_BONES("participantBones");
const kToken DDFVALUE_CHALLENGE_STYLE("challengeStyle");
const kToken DDFVALUE_TRIGGER_METHOD("triggerMethod");
const kToken DDFVALUE_TRIGGER_SPHERE_RADIUS("triggerSphereRadius");
const kToken DDFVALUE_TRIGGER_SPHERE_MASK("triggerSphereMask");
const kToken DDFVALUE_TRIGGER_SPHERE_OFFSET("triggerSphereOffset");
const char* const STANDARD_STRING = "STANDARD";
const char* const TIMED_STRING = "TIMED";
const char* const ACTION_STRING = "ACTION";
const char* const WHACK_STRING = "WHACK";
const char* const COLLIDE_STRING = "COLLIDE";

// Lets the record's values match in any case: "Timed" becomes "TIMED" before it is compared.
std::string upper(const kToken& token)
{
    std::string text(token.str());
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

aTugOfWarPropArchetype::~aTugOfWarPropArchetype()
{
    // Also frees a component whose own initialise failed, since readItems leaves it in place on
    // that path.
    delete m_towComponent;
}

kGameObject* aTugOfWarPropArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aTugOfWarProp>(*this, record, err);
}

const kToken& aTugOfWarPropArchetype::getParticipantAttachmentBone(std::int32_t n) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const kToken none;
    const std::int32_t count = m_participantBones.getCount();
    if (count == 0)
        return none;
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. With three bones, n = 4 gives 0, the first bone again, and n = 0 gives (-1 + 3) %
    // 3 = 2, the last.
    const std::int32_t i = ((n - 1) % count + count) % count;
    return m_participantBones[i];
}

bool aTugOfWarPropArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    // A failure in the base keeps the base's message as it is; the prefix below is for errors from
    // readItems.
    if (!aPropArchetype::initialise(record, manager, level, err))
        return false;
    if (readItems(record, level, err))
        return true;
    // Named after the file and record, so a level's author can find it.
    kString text;
    // Built in a separate string because err is itself one of the arguments.
    text.printf("%s: %s: %s", record.getDDFName().str(), record.getArchetypeName().str(), err.c_str());
    err = text;
    return false;
}

bool aTugOfWarPropArchetype::readItems(const kArchetypeRecord& record, kiGameLevel& level, kString& err)
{
    if (!aReadRecordItem(record, DDFVALUE_PARTICIPANT_BONES, m_participantBones, err))
        return false;
    kToken style;
    if (!aReadRecordItem(record, DDFVALUE_CHALLENGE_STYLE, style, err))
        return false;
    const std::string styleText = upper(style);
    if (styleText == STANDARD_STRING)
        m_towComponent = new (getHeap()) aTOWComponent_Standard();
    else if (styleText == TIMED_STRING)
        m_towComponent = new (getHeap()) aTOWComponent_Timed();
    else
    {
        // The message shows the upper-case text, so a record that says "fast" is reported as
        // "FAST".
        err.printf("Challenge style named %s is not recognized. Options are %s and %s", styleText.c_str(),
                   STANDARD_STRING, TIMED_STRING);
        return false;
    }
    if (!m_towComponent)
    {
        err.printf("Unable to allocate memory for a new %s TOW Component",
                   styleText == STANDARD_STRING ? "standard" : "timed");
        return false;
    }
    // The component reads its items from this same record. It comes before the trigger items, so
    // when both are wrong the challenge's error is the one reported.
    if (!m_towComponent->initialise(record, err))
        return false;

    kToken method;
    if (!aReadRecordItem(record, DDFVALUE_TRIGGER_METHOD, method, err))
        return false;
    const std::string methodText = upper(method);
    if (methodText == ACTION_STRING)
        m_triggerMethod = TRIGGER_ACTION;
    else if (methodText == WHACK_STRING)
        m_triggerMethod = TRIGGER_WHACK;
    else if (methodText == COLLIDE_STRING)
    {
        // The sphere items are read for this method only, so a record using the other two may omit
        // them. In those cases m_triggerSphere stays null.
        m_triggerMethod = TRIGGER_COLLIDE;
        float radius = 0.0f;
        kMask mask = 0;
        if (!aReadRecordItem(record, DDFVALUE_TRIGGER_SPHERE_RADIUS, radius, err) ||
            !aReadRecordMask<kObjectMask>(record, DDFVALUE_TRIGGER_SPHERE_MASK, mask, err) ||
            !aReadRecordItem(record, DDFVALUE_TRIGGER_SPHERE_OFFSET, m_triggerSphereOffset, err))
            return false;
        kCollisionComponent* collision = aCollisionComponentOfWorld(level.getWorld());
        // A world without a collision component and a sphere that fails to load end in the same
        // error.
        m_triggerSphere = collision ? collision->loadCollisionSphere(radius, 0, mask) : nullptr;
        if (!m_triggerSphere)
        {
            err = "Failed in creation of the Collision Sphere.";
            return false;
        }
    }
    else
    {
        err.printf("Start action named %s is not recognized. Options are %s, %s and %s", methodText.c_str(),
                   ACTION_STRING, WHACK_STRING, COLLIDE_STRING);
        return false;
    }
    return true;
}

void aTugOfWarPropArchetype::onLoad() const
{
    aPropArchetype::onLoad();
    preloadAssets(m_triggerSphere);
}

void aTugOfWarPropArchetype::onDeload() const
{
    // The reverse order of onLoad: the sphere goes first, then the base's assets.
    unPreloadAssets(m_triggerSphere);
    aPropArchetype::onDeload();
}
