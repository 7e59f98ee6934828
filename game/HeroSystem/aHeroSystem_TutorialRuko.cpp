/*
 * Keeps one record per button prompt named by the archetype and creates or destroys the prompt's
 * object on request. The archetype reads the names, doInitialise builds the records from them, and
 * onActivate registers the messages through which scripts and the stun report arrive. Both the
 * script message and the stun message end in script_showButtonCombo, which alone changes a record
 * after it is made.
 */
#include "game/HeroSystem/aHeroSystem_TutorialRuko.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aTutorialRuko, aStandardHero)
TESSAN_DEFINE_TYPEINFO(aTutorialRukoArchetype, aStandardHeroArchetype)
TESSAN_DEFINE_FACTORY(aTutorialRukoArchetype, aStandardHeroArchetype)

const kToken aTutorialRuko::FUNCNAME_SCRIPT_SHOW_BUTTON_COMBO("showButtonCombo");
const kToken aTutorialRuko::FUNCNAME_MESSAGE_ON_STUN("message_onStun");
const kToken aTutorialRuko::FUNCNAME_MESSAGE_SET_REQUESTED_BUTTON("setRequestedMove");
const kToken aTutorialRuko::COMBO_BUTTON_ID("ButtonCombo_StunAttack");
const kToken aTutorialRukoArchetype::DDFVALUE_LINKED_TUTORIAL_BUTTONS("LinkedAttachments");

bool aTutorialRukoArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    // The base class reads first, and prerequisites are added only once both reads have succeeded.
    if (!aStandardHeroArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, DDFVALUE_LINKED_TUTORIAL_BUTTONS, m_linkedAttachments, err))
        return false;
    // A prompt that cannot be loaded only attaches nothing when shown.
    for (const kToken& name : m_linkedAttachments)
        addPrerequisite(name);
    return true;
}

aTutorialRuko::~aTutorialRuko()
{
    // Prompt objects still shown belong to the object manager.
    for (auto& entry : m_buttonCombos)
        delete entry.data();
    // The map holds plain pointers that this hero owns, so the records are deleted before the
    // entries go.
    m_buttonCombos.clear();
}

bool aTutorialRuko::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                 kString& error)
{
    if (!aStandardHero::doInitialise(record, archetype, error))
        return false;
    // The cast relies on the archetype being an aTutorialRukoArchetype, whose
    // instantiateGameObject makes these heroes.
    const auto& type = static_cast<const aTutorialRukoArchetype&>(archetype);
    for (const kToken& name : type.getLinkedAttachments())
    {
        // A name listed twice gets one record: A, B, A gives two. A second insert under the same
        // name could lose the first record's pointer.
        if (m_buttonCombos.find(name) != m_buttonCombos.end())
            continue;
        auto* combo = new (getHeap()) aButtonComboData();
        if (!combo)
        {
            error = "Out of memory for the tutorial's button prompts";
            return false;
        }
        // Once in the map, a record is freed by the destructor, even if a later allocation makes
        // this method fail.
        m_buttonCombos.insert(name, combo);
    }
    return true;
}

void aTutorialRuko::onActivate()
{
    aStandardHero::onActivate();
    // The qualified name calls aAvatar's version directly, passing over any override in a class
    // derived from it.
    aAvatar::processResetMessage(true);
    kABCHeap& heap = getHeap();
    aTutorialRuko* self = this;
    registerMessage(FUNCNAME_SCRIPT_SHOW_BUTTON_COMBO,
                    ktMessageFunc(self, &aTutorialRuko::script_showButtonCombo, heap));
    registerMessage(FUNCNAME_MESSAGE_ON_STUN,
                    ktMessageFunc(self, &aTutorialRuko::message_onStunPreformed, heap));
    registerMessage(FUNCNAME_MESSAGE_SET_REQUESTED_BUTTON,
                    ktMessageFunc(self, &aTutorialRuko::message_setRequestedMove, heap));
}

const aTutorialRuko::aButtonComboData* aTutorialRuko::getButtonCombo(const kToken& name) const
{
    const auto* entry = m_buttonCombos.find(name);
    return entry == m_buttonCombos.end() ? nullptr : entry->data();
}

void aTutorialRuko::script_showButtonCombo(const kToken& name, bool show)
{
    auto* entry = m_buttonCombos.find(name);
    // Unknown names are ignored, so the stun message can pass a requested move that has no prompt.
    if (entry == m_buttonCombos.end())
        return;
    aButtonComboData& combo = *entry->data();
    // The flag records the last request, not whether the object still exists. A repeated show
    // makes no second object; if something else destroyed the prompt, it must be hidden before it
    // can be shown again.
    if (combo.shown == show)
        return;
    combo.shown = show;
    if (show)
    {
        // The prompt floats 10 units above the hero's animation node.
        const kTransform above(kVectorF3(0.0f, 0.0f, 10.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
        combo.object = createNodeAttachment(name, aStandardHero::ANIM_NODE, above);
        return;
    }
    // The handle answers null if the object is already gone, and then there is nothing to destroy.
    if (kGameObject* object = combo.object.get())
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->destroyGameObject(*object);
    combo.object.reset();
}

void aTutorialRuko::message_onStunPreformed(std::int32_t, bool stunned)
{
    // With stunned true, the stun-attack prompt is hidden and the requested move's prompt shown;
    // with false, the reverse. Setting the requested move changes nothing on screen by itself, as
    // the name is read here.
    script_showButtonCombo(COMBO_BUTTON_ID, !stunned);
    script_showButtonCombo(m_requestedMove, stunned);
}
