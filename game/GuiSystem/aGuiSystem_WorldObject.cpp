/*
 * Drives the world UI as a state machine over a table of named variables. Objects come in through
 * aUiFaceWorld::addObject, which lists them with the manager for ownership and files fonts,
 * variables and states where the other methods look them up, so the objects must be in before
 * activate resolves names and enters a first state. From then on update runs the timer and the
 * per-object work, while fireEvent runs the current state's events. Both paths change state
 * through enterState, and showChainInstances turns variable values into visible or hidden
 * instances. Attach objects carry a prop's bone transform to the objects they target.
 */
#include "game/GuiSystem/aGuiSystem_WorldObject.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/GuiSystem/aGuiSystem_WorldStateObject.h"
#include "game/GuiSystem/aGuiSystem_WorldText.h"
#include "game/HudSystem/aHudSystem_HudBase.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_ROOT_TYPEINFO(aUiFaceWorldObjectBase)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectTransform, aUiFaceWorldObjectBase)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectAttach, aUiFaceWorldObjectBase)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectBaseArchetype, kGameObjectArchetype)
TESSAN_DEFINE_ABSTRACT_FACTORY(aUiFaceWorldObjectBaseArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectAttachArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_FACTORY(aUiFaceWorldObjectAttachArchetype, aUiFaceWorldObjectBaseArchetype)

const kToken aUiFaceWorld::s_defaultPendingStateName[3] = {kToken("DEFAULT"), kToken("DEFAULT1"),
                                                           kToken("DEFAULT2")};
const kToken aUiFaceWorld::TEXT_COLLECTION("TESSAN_GAME_FACE.XML");

bool aUiFaceWorldObjectBase::initialise(const kGameObjectRecord&,
                                        const aUiFaceWorldObjectBaseArchetype& archetype, kString&)
{
    // Kept by address, not copied, so the archetype must outlive any use of getArchetype.
    m_archetype = &archetype;
    return true;
}

bool aUiFaceWorldObjectTransform::initialise(const kGameObjectRecord& record,
                                             const aUiFaceWorldObjectBaseArchetype& archetype, kString& err)
{
    aUiFaceWorldObjectBase::initialise(record, archetype, err);
    m_name = record.getName();
    m_transform = record.getTransform();
    // Taken once from the record and left alone by setTransform, so an attach object can scale
    // from it on each update without the result feeding back into itself.
    m_baseScale = m_transform.getScale();
    return true;
}

void aUiFaceWorldObjectTransform::setTransform(const kTransform& t)
{
    // Saves the onSetTransform work while nothing moves, since an attach object calls this on
    // every update even when its prop stands still.
    if (t == m_transform)
        return;
    m_transform = t;
    onSetTransform();
}

bool aUiFaceWorldObjectAttach::initialise(const kGameObjectRecord& record,
                                          const aUiFaceWorldObjectAttachArchetype& archetype, kString& err)
{
    aUiFaceWorldObjectBase::initialise(record, archetype, err);
    kInstanceHandle followed;
    if (!aReadRecordItem(record, "followInstance", followed, err))
        return false;
    // An instance that does not cast to kPropInstance leaves the handle empty, and the check below
    // turns that into an error.
    m_instance = tessan_cast<kPropInstance>(followed.get());
    if (!m_instance.get())
    {
        err = "instance was not type kPropInstance";
        return false;
    }
    return aReadRecordItem(record, "followBoneName", m_boneName, err) &&
           aReadRecordItem(record, "targetNames", m_targetNames, err);
}

// Targets are looked up here and not in initialise because a target may be listed after this
// object; by activation the world's list is filled. The pointers are borrowed from the manager,
// which deletes the objects.
void aUiFaceWorldObjectAttach::onActivate(aUiFaceWorld& world)
{
    for (const kToken& name : m_targetNames)
        if (aUiFaceWorldObjectTransform* target = world.getObjectManager().getObjectTransform(name))
            m_targets.add(target);
}

std::uint32_t aUiFaceWorldObjectAttach::getBoneId()
{
    kPropInstance* instance = m_instance.get();
    // The name is looked up again on each call until it gives a valid id, which is then kept.
    // Without the instance check a destroyed prop would be dereferenced.
    if (m_boneId == kAnimationInstance::INVALID_BONE && instance)
        m_boneId = instance->getBoneId(kString(m_boneName));
    return m_boneId;
}

kPropInstance* aUiFaceWorldObjectAttach::getInstance() const
{
    return m_instance.get();
}

void aUiFaceWorldObjectAttach::onUpdate(aUiFaceWorld& world)
{
    kTransform bone;
    if (kPropInstance* instance = m_instance.get())
    {
        instance->getModelSpaceBoneTransform(getBoneId(), bone);
        // The bone comes in the prop's model space, so multiplying by the prop's transform places
        // it in the world.
        bone = bone * instance->getTransform();
    }
    for (aUiFaceWorldObjectTransform* target : m_targets)
    {
        kTransform placed = bone;
        // The scale is built from the base scale and not from the target's present one, which
        // would grow with each update. With a bone scale of 1.5 and a base scale of 2 the target
        // gets 3 every time, not 3, then 4.5.
        placed.setScale(bone.getScale() * target->getBaseScale());
        target->setTransform(placed);
    }
    aUiFaceWorldObjectBase::onUpdate(world);
}

kGameObject* aUiFaceWorldObjectBaseArchetype::instantiateGameObject(const kGameObjectRecord&, kString& err)
{
    err = "world UI objects are not game objects";
    return nullptr;
}

bool aUiFaceWorldObjectBaseArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    return aHudBaseArchetype::refuseAbstractRecord(record, err);
}

// The list owns the objects. The font map only borrows pointers to some of them, so it deletes
// nothing itself.
aUiFaceWorldObjectManager::~aUiFaceWorldObjectManager()
{
    // Texts release their characters while the fonts still exist.
    for (std::int32_t i = m_objects.getCount(); i-- > 0;)
        delete m_objects[i];
}

bool aUiFaceWorldObjectManager::addObject(aUiFaceWorldObjectBase* object)
{
    // On false, for a null object or a failed add, ownership stays with the caller;
    // aUiFaceWorld::addObject then deletes the object.
    return object && m_objects.add(object);
}

bool aUiFaceWorldObjectManager::addFont(const kToken& name, aUiFaceWorldObjectCharacters& font)
{
    return m_fonts.replace(name, &font) != m_fonts.end();
}

aUiFaceWorldObjectTransform* aUiFaceWorldObjectManager::getObjectTransform(const kToken& name) const
{
    for (aUiFaceWorldObjectBase* object : m_objects)
    {
        auto* transform = tessan_cast<aUiFaceWorldObjectTransform>(object);
        if (transform && transform->getName() == name)
            return transform;
    }
    return nullptr;
}

void aUiFaceWorldObjectManager::getFontData(const kToken& fontName, std::int32_t code, kElement*& element,
                                            float& width) const
{
    // Both outputs are set before the lookup, so an unknown font still gives the caller defined
    // values.
    element = nullptr;
    width = 0.0f;
    auto it = m_fonts.find(fontName);
    if (it != m_fonts.end())
        it->data()->getElement(code, element, width);
}

float aUiFaceWorldObjectManager::getFontLineHeight(const kToken& fontName) const
{
    auto it = m_fonts.find(fontName);
    return it == m_fonts.end() ? 0.0f : it->data()->getLineHeight();
}

bool aUiFaceWorld::addObject(aUiFaceWorldObjectBase* object, const kGameObjectRecord& record, kString& err)
{
    if (!object)
    {
        err = "no object";
        return false;
    }
    // Listing comes first so that the object has an owner before any later step can fail. If
    // onPostCreate or the filing fails, the object stays listed and is deleted with the manager,
    // so the caller must not delete it.
    if (!m_manager.addObject(object))
    {
        delete object;
        err = "out of memory listing a world UI object";
        return false;
    }
    object->onPostCreate(record, err);
    // Success is judged by err alone, since onPostCreate returns nothing. A message left in err
    // from an earlier call would make this object fail.
    if (!err.isEmpty())
        return false;
    // Filing follows onPostCreate, so an object that fails there is not found as a font, variable
    // or state. The casts form one chain: an object is filed in one place at most, and other kinds
    // are only listed.
    bool filed = true;
    if (auto* font = tessan_cast<aUiFaceWorldObjectCharacters>(object))
        filed = m_manager.addFont(font->getFontName(), *font);
    else if (auto* var = tessan_cast<aUiFaceWorldObjectVar>(object))
        filed = setVar(var->getName(), var->getVar());
    else if (auto* state = tessan_cast<aUiFaceWorldObjectState>(object))
        filed = m_states.add(state);
    if (!filed)
        err = "out of memory filing a world UI object";
    return filed;
}

void aUiFaceWorld::activate()
{
    // The count is read again on each pass, so an object added during an onActivate is reached
    // too.
    for (std::int32_t i = 0; i < m_manager.getObjects().getCount(); ++i)
        m_manager.getObjects()[i]->onActivate(*this);
    // The first name that exists wins: with only DEFAULT1 and DEFAULT2 filed, the first enterState
    // returns false, the second succeeds and the loop stops. With none of them there is no current
    // state, and update still runs the objects but no timer.
    for (const kToken& name : s_defaultPendingStateName)
        if (enterState(name))
            break;
}

void aUiFaceWorld::update(float seconds)
{
    if (m_current)
    {
        // Time past the duration is not carried over, as enterState sets it back to 0. With a
        // duration of 1.5 and steps of 1.0, the second update reaches 2.0 and the next state
        // starts at 0, not 0.5. At most one timed change happens in an update.
        m_stateTime += seconds;
        const aUiFaceWorldState& state = m_current->getState();
        // A target that is no state stops the timer rather than firing it
        // again every update.
        if (m_timerRunning && state.hasTimer() && m_stateTime >= state.getTimerDuration())
            m_timerRunning = enterState(state.getTransitionTarget());
    }
    // Repeated on each update because setVar itself does not touch the instances; a variable set
    // from outside takes effect here.
    showChainInstances();
    for (std::int32_t i = 0; i < m_manager.getObjects().getCount(); ++i)
        m_manager.getObjects()[i]->onUpdate(*this);
}

namespace
{
// An empty name plays nothing, and instances that are not animated are passed over.
void playOn(const ktArray<kInstanceHandle>& instances, const kToken& animation, bool loop)
{
    if (animation.isEmpty())
        return;
    kAnimationParams params;
    params.m_loop = loop;
    for (const kInstanceHandle& instance : instances)
        if (auto* animated = tessan_cast<kAnimationInstance>(instance.get()))
            animated->playAnimation(animation, params);
}

// A variable that is set: true, non-zero or not empty.
bool isSet(const aUiFaceWorldVar& var)
{
    switch (var.getType())
    {
    case aUiFaceWorldVar::tType::BOOL:
        return var.getBool();
    case aUiFaceWorldVar::tType::SINT:
        return var.getSint() != 0;
    case aUiFaceWorldVar::tType::REAL:
        return var.getReal() != 0.0f;
    case aUiFaceWorldVar::tType::STRING:
        return !var.getString().isEmpty();
    default:
        return false;
    }
}
} // namespace

aUiFaceWorldObjectState* aUiFaceWorld::findState(const kToken& name) const
{
    // If two states share a name, the one filed first is found.
    for (aUiFaceWorldObjectState* state : m_states)
        if (state->getName() == name)
            return state;
    return nullptr;
}

bool aUiFaceWorld::enterState(const kToken& name)
{
    aUiFaceWorldObjectState* next = name.isEmpty() ? nullptr : findState(name);
    // Checked before anything is changed, so an unknown or empty name leaves the current state,
    // its time and its animations as they were.
    if (!next)
        return false;
    if (m_current)
    {
        const aUiFaceWorldState& leaving = m_current->getState();
        // The exit animation is started before the enter one, so for an instance in both lists the
        // enter animation is requested last. Re-entering the current state also plays both and
        // restarts its time.
        playOn(leaving.getExitInstances(), leaving.getExitAnimation(), leaving.getExitLoops());
    }
    m_current = next;
    m_stateTime = 0.0f;
    // Set even for a state without a timer, because update also asks hasTimer.
    m_timerRunning = true;
    const aUiFaceWorldState& entering = next->getState();
    playOn(entering.getEnterInstances(), entering.getEnterAnimation(), entering.getEnterLoops());
    showChainInstances();
    return true;
}

void aUiFaceWorld::showChainInstances()
{
    if (!m_current)
        return;
    // Only the current state's pairs are handled; instances of a state that was left keep the
    // visibility they last had. A SINT variable at 0 hides its instance, and at 3 shows it.
    for (const aUiFaceWorldState::tChainPair& pair : m_current->getState().getChainInstances())
        if (kInstance* instance = pair.first.get())
            aHudInstances::hide(instance, !isSet(getVar(pair.second)));
}

bool aUiFaceWorld::fireEvent(const kToken& name)
{
    if (!m_current)
        return false;
    // A state change ends the walk: the events belong to the state left.
    const aUiFaceWorldObjectState* firing = m_current;
    bool found = false;
    const ktArray<aUiFaceWorldState::TEventData>& events = firing->getState().getEvents();
    // Several events may share a name and run in order. A SET_VAR followed by a GOTO_STATE to
    // another state runs both; in the opposite order the SET_VAR is not reached.
    for (std::int32_t i = 0; i < events.getCount() && m_current == firing; ++i)
        if (events[i].name == name)
        {
            found = true;
            runEvent(events[i]);
        }
    return found;
}

void aUiFaceWorld::runEvent(const aUiFaceWorldState::TEventData& event)
{
    switch (event.action)
    {
    case aUiFaceWorldState::tAction::GOTO_STATE:
        enterState(event.target);
        break;
    case aUiFaceWorldState::tAction::SET_VAR:
        // The event's value replaces the whole variable, including its type, and creates the
        // variable if the name is new.
        setVar(event.target, event.value);
        break;
    case aUiFaceWorldState::tAction::STEP_VAR:
    {
        // Works on a copy, written back by setVar below. If the two types differ or are neither
        // SINT nor REAL, the step is dropped and the variable stays as it was.
        aUiFaceWorldVar var = getVar(event.target);
        if (var.getType() == aUiFaceWorldVar::tType::SINT &&
            event.value.getType() == aUiFaceWorldVar::tType::SINT)
        {
            // Saturates at the type's ends, as the real stops at its range's:
            // a stock or count written to an end and stepped past it stays.
            const std::int64_t value =
                static_cast<std::int64_t>(var.getSint()) + static_cast<std::int64_t>(event.value.getSint());
            var.setSint(static_cast<std::int32_t>(std::clamp<std::int64_t>(
                value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
        }
        else if (var.getType() == aUiFaceWorldVar::tType::REAL &&
                 event.value.getType() == aUiFaceWorldVar::tType::REAL)
        {
            // The step w and the limits y and z come from the event's value, not from the
            // variable's own range. With 0.9 stored, a step of 0.25 and limits 0 and 1, the sum
            // 1.15 is stored as 1.
            const kVectorF4 step = event.value.getRealRange();
            float value = var.getReal() + step.w;
            value = value < step.y ? step.y : value > step.z ? step.z : value;
            var.setReal(value);
        }
        else
            break;
        setVar(event.target, var);
        break;
    }
    default:
        break;
    }
    // Shows the effect of the action at once rather than at the next update. A dropped step also
    // gets here, since its break leaves only the switch.
    showChainInstances();
}

aUiFaceWorldVar aUiFaceWorld::getVar(const kToken& name) const
{
    auto it = m_vars.find(name);
    return it == m_vars.end() ? aUiFaceWorldVar() : it->data();
}

bool aUiFaceWorld::setVar(const kToken& name, const aUiFaceWorldVar& value)
{
    // An existing variable of that name is replaced. False means the table could not take the
    // entry, which addObject reports as out of memory.
    return m_vars.replace(name, value) != m_vars.end();
}
