/*
 * Reads attack data files into a foundation and applies multipliers to single attacks.
 * loadFromFile parses one file, calls itself for the parents and then hands the Melee element to
 * loadXMLData, which passes each record to readXmlAttack or readXmlMultiplier. The first failure
 * stops the whole load with its message in error, while records stored before it stay in the
 * foundation. Later attacks replace earlier ones of the same name, whereas for multipliers the
 * first definition stands. Users switch multipliers on their own copy from createMultiplier and
 * pass attacks through multiply.
 */
#include "game/AttackSystem/aAttackSystem_MeleeAttackData.h"

#include <cmath>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

namespace
{
const char* const KIND_ATTACK = "attack";
const char* const KIND_MULTIPLIER = "multiplier";

const kXmlElement* firstChild(const kXmlElement& parent, const char* name)
{
    return parent.FirstChildElement(name);
}

// Which record the messages talk about: its kind and its number.
struct tRecordName
{
    const char* kind;
    std::uint32_t number;
};

void omittedElement(const tRecordName& record, const char* description, const char* element, kString& error)
{
    error.printf("Melee %s number %u omitted %s. Please specify it with the value attribute in the %s tag.",
                 record.kind, static_cast<unsigned>(record.number), description, element);
}

void badAttribute(const tRecordName& record, const char* attribute, const char* element, kString& error)
{
    error.printf(
        "Melee %s number %u omitted the attribute named %s from the tag named %s, or the value in the "
        "attribute was not valid",
        record.kind, static_cast<unsigned>(record.number), attribute, element);
}

// The float attribute of child; NaN and infinities slip past every bound
// (a NaN radius is not "zero or less") and fail with the tag's line.
bool parseFiniteFloat(const kXmlElement& child, const char* attribute, const tRecordName& record, float& out,
                      kString& error)
{
    // Parsing goes through a local so that out changes only once the value has proved readable and
    // finite.
    float value = out;
    if (!kXMLUtil::parseXMLFloat(child, attribute, value, value))
    {
        badAttribute(record, attribute, child.Value(), error);
        return false;
    }
    if (!std::isfinite(value))
    {
        error.printf("Melee %s number %u has the value \"%s\" in the attribute named %s of the tag named %s "
                     "at line %d, which is not a finite number.",
                     record.kind, static_cast<unsigned>(record.number), child.Attribute(attribute), attribute,
                     child.Value(), child.Row());
        return false;
    }
    out = value;
    return true;
}

// One float attribute of the first child of that name; a missing child is
// fine only when optional (out keeps its value).
bool readFloat(const kXmlElement& parent, const char* element, const char* attribute, bool optional,
               const tRecordName& record, const char* description, float& out, kString& error)
{
    const kXmlElement* child = firstChild(parent, element);
    if (!child)
    {
        // Optional covers only a missing element. One that is present with a bad attribute still
        // fails in parseFiniteFloat.
        if (optional)
            return true;
        omittedElement(record, description, element, error);
        return false;
    }
    return parseFiniteFloat(*child, attribute, record, out, error);
}

bool readKnockback(const kXmlElement& parent, bool optional, const tRecordName& record,
                   const char* description, float& duration, float& speed, kString& error)
{
    const kXmlElement* child = firstChild(parent, "Knockback");
    if (!child)
    {
        if (optional)
            return true;
        omittedElement(record, description, "Knockback", error);
        return false;
    }
    // Duration may already be written when speed fails, so callers pass locals and drop them on
    // false.
    return parseFiniteFloat(*child, "duration", record, duration, error) &&
           parseFiniteFloat(*child, "speed", record, speed, error);
}

// ORs the type named by each child of that name into mask.
template <class MASK>
bool readTypeList(const kXmlElement* list, const char* element, const tRecordName& record, kMask& mask,
                  kString& error)
{
    // A missing list is valid and leaves the mask as it came in.
    if (!list)
        return true;
    for (const kXmlElement* item = list->FirstChildElement(element); item;
         item = item->NextSiblingElement(element))
    {
        kToken type;
        if (!kXMLUtil::parseXMLToken(*item, "type", type, kToken()))
        {
            badAttribute(record, "type", element, error);
            return false;
        }
        // Types are only ever added. An attack built on another keeps all the types of its base
        // and cannot remove one here.
        mask |= MASK::getMaskFromToken(type);
    }
    return true;
}
} // namespace

void aMeleeAttackMultiplier::create(const kToken& name, float range, float radius, float damage,
                                    float knockbackDuration, float knockbackSpeed,
                                    const aDamageMask& damageMask, bool active)
{
    aMeleeAttackMultiplierWithState state;
    state.range = range;
    state.radius = radius;
    state.damage = damage;
    state.knockbackDuration = knockbackDuration;
    state.knockbackSpeed = knockbackSpeed;
    state.damageMask = damageMask;
    state.active = active;
    // insert, unlike the replace used for attacks, leaves an existing entry and its active state
    // alone.
    m_multipliers.insert(name, state);
}

void aMeleeAttackMultiplier::setStatus(const kToken& name, bool active)
{
    if (auto* found = m_multipliers.find(name); found != m_multipliers.end())
        found->data().active = active;
}

aMeleeAttackData aMeleeAttackMultiplier::multiply(const aMeleeAttackData& data) const
{
    // Works on a copy, so the stored attack keeps its values and multipliers can be switched
    // between calls without factors piling up. A range of 10 under two active multipliers of 1.5
    // and 2 comes out as 30; with none active the attack returns unchanged.
    aMeleeAttackData out = data;
    aDamageMask damageMask = data.getDamageMask();
    for (const auto& pair : m_multipliers)
    {
        const aMeleeAttackMultiplierWithState& state = pair.data();
        if (!state.active)
            continue;
        out.setRange(out.getRange() * state.range);
        out.setRadius(out.getRadius() * state.radius);
        out.setDamage(out.getDamage() * state.damage);
        // Knockback is set, not scaled: an active multiplier with duration 0 and speed 0 removes
        // the attack's own knockback.
        out.setKnockback(state.knockbackDuration, state.knockbackSpeed);
        damageMask |= state.damageMask;
    }
    out.setDamageMask(damageMask);
    return out;
}

bool aMeleeAttackFoundation::loadFromFile(const kiTextPak& pak, const kTokenPath& path, tVisited& visited,
                                          kString& error)
{
    const kString name = path.asString('\\');
    // The path is marked before the file is read, which ends inheritance cycles: if A inherits B
    // and B inherits A, B finds A already visited and skips it. A parent shared by two files is
    // likewise read once. The same set must therefore be passed down the whole recursion.
    if (visited.insert(path, kEmptyType()) == visited.end())
    {
        error = kString("Unable to allocate memory when reading attack data file ") + name;
        return false;
    }
    kString text;
    // An empty text is reported in the same way as a file that is not there.
    if (!pak.getFile(path, text) || text.isEmpty())
    {
        error = kString("ERROR: Unable to find the file ") + name +
                " in the attack textPak for reading of attack data";
        return false;
    }
    kXmlDocument document;
    document.SetValue(name.c_str());
    if (!document.LoadMemory(static_cast<unsigned long>(text.length()), text.c_str()) || document.Error())
    {
        // The parser's own message names the file and the line.
        error = kString("ERROR: Unable to load the file ") + name + " for reading of attack data";
        if (!document.getLoadMessage().isEmpty())
            error += kString(" (") + document.getLoadMessage() + ")";
        return false;
    }
    const kXmlElement* root = document.FirstChildElement();
    if (!root)
    {
        error = kString("ERROR: Unable to get the root element from attack data file ") + name;
        return false;
    }
    // Parents go first so that this file's attacks can copy, modify or replace theirs. For
    // multipliers the same order means that a parent's definition wins over one of the same name
    // here.
    if (const kXmlElement* inherit = root->FirstChildElement("Inherit"))
    {
        // The first File and whatever follows it, whatever its name.
        for (const kXmlElement* parent = inherit->FirstChildElement("File"); parent;
             parent = parent->NextSiblingElement())
        {
            const char* value = parent->Attribute("value");
            const kTokenPath parentPath(value ? value : "");
            if (visited.exists(parentPath))
                continue;
            // A parent's failure is passed up untouched, since the level that failed has already
            // put its own file name in the message.
            if (!loadFromFile(pak, parentPath, visited, error))
                return false;
        }
    }
    // A file without a Melee element is valid and contributes only its parents.
    if (const kXmlElement* melee = root->FirstChildElement("Melee"))
    {
        if (!loadXMLData(*melee, error))
        {
            // The record readers know only the record's number, so the file name is added here.
            error += kString(" File: ") + name + ".";
            return false;
        }
    }
    return true;
}

bool aMeleeAttackFoundation::loadXMLData(const kXmlElement& melee, kString& error)
{
    // Either section may be absent; an empty Melee element loads successfully.
    if (const kXmlElement* attacks = melee.FirstChildElement("Attacks"))
        if (!readXmlMeleeAttacks(*attacks, error))
            return false;
    if (const kXmlElement* multipliers = melee.FirstChildElement("Multipliers"))
        if (!readXmlMultipliers(*multipliers, error))
            return false;
    return true;
}

bool aMeleeAttackFoundation::readXmlMeleeAttacks(const kXmlElement& attacks, kString& error)
{
    // Document order matters: an attack can copy or modify only those stored before it.
    for (const kXmlElement* attack = attacks.FirstChildElement("Attack"); attack;
         attack = attack->NextSiblingElement("Attack"))
        if (!readXmlAttack(*attack, error))
            return false;
    return true;
}

bool aMeleeAttackFoundation::readXmlAttack(const kXmlElement& element, kString& error)
{
    // The number counts attacks already stored, parents' included: after three inherited attacks
    // the first one here is number 4. Modifying an existing attack does not raise the count.
    const tRecordName record{KIND_ATTACK, m_attacks.getCount() + 1};
    aMeleeAttackData data;
    const aMeleeAttackData* base = nullptr;
    const char* nameText = element.Attribute("name");
    kToken name(nameText ? nameText : "");
    // modifies takes precedence over copies, and its value also replaces the name attribute, so
    // the result is stored over the attack it started from. copies takes the values but stores
    // them under the element's own name.
    if (const char* modifies = element.Attribute("modifies"))
    {
        name = kToken(modifies);
        base = getAttackData(name);
    }
    else if (const char* copies = element.Attribute("copies"))
    {
        base = getAttackData(kToken(copies));
    }
    // A base that is not found is no error by itself: the record is then treated as a new attack
    // and must spell out range, radius, damage and knockback.
    const bool optional = base != nullptr;
    if (base)
        data = *base;

    // The locals start from the base's values, which is what an omitted optional element keeps.
    // Without a base all of these elements are required, so the class defaults never reach a
    // stored attack.
    float range = data.getRange();
    float radius = data.getRadius();
    float damage = data.getDamage();
    float duration = data.getKnockbackDuration();
    float speed = data.getKnockbackSpeed();
    if (!readFloat(element, "Range", "value", optional, record, "its range", range, error) ||
        !readFloat(element, "Radius", "value", optional, record, "its radius", radius, error) ||
        !readFloat(element, "Damage", "value", optional, record, "the amount of damage it causes", damage,
                   error) ||
        !readKnockback(element, optional, record, "the amount of knockback it causes", duration, speed,
                       error))
        return false;
    // A sphere of no size sweeps an arc in steps of no length.
    if (!(radius > 0.0f))
    {
        error.printf(
            "Melee attack number %u has a radius of zero or less. Please give it a positive value in "
            "the Radius tag.",
            static_cast<unsigned>(record.number));
        return false;
    }
    data.setRange(range);
    data.setRadius(radius);
    data.setDamage(damage);
    data.setKnockback(duration, speed);

    // The masks also start from the base, so the lists below extend what it had. All three lists
    // may be missing, even for a new attack.
    kMask targets = data.getTargetMask().toMask();
    kMask immune = data.getImmuneMask().toMask();
    kMask damageTypes = data.getDamageMask().toMask();
    const kXmlElement* lists = element.FirstChildElement("Targets");
    if (!readTypeList<kObjectMask>(lists, "Vulnerable", record, targets, error) ||
        !readTypeList<kObjectMask>(lists, "Immune", record, immune, error) ||
        !readTypeList<aDamageMask>(element.FirstChildElement("DamageTypes"), "Type", record, damageTypes,
                                   error))
        return false;
    data.setTargetMask(kObjectMask(targets));
    data.setImmuneMask(kObjectMask(immune));
    data.setDamageMask(aDamageMask(damageTypes));

    // Storing comes last, so a record that fails any check leaves the earlier attack of that name
    // as it was. replace returns the end iterator when it could not store the entry.
    if (m_attacks.replace(name, data) == m_attacks.end())
    {
        error = "Unable to allocate memory for a melee attack";
        return false;
    }
    return true;
}

bool aMeleeAttackFoundation::readXmlMultipliers(const kXmlElement& multipliers, kString& error)
{
    for (const kXmlElement* multiplier = multipliers.FirstChildElement("Multiplier"); multiplier;
         multiplier = multiplier->NextSiblingElement("Multiplier"))
        if (!readXmlMultiplier(*multiplier, error))
            return false;
    return true;
}

bool aMeleeAttackFoundation::readXmlMultiplier(const kXmlElement& element, kString& error)
{
    // As with attacks, the number is one more than the multipliers stored so far, those of parent
    // files included.
    const tRecordName record{KIND_MULTIPLIER,
                             static_cast<std::uint32_t>(m_multiplier.getMultipliers().getCount()) + 1};
    const kXmlElement* nameElement = element.FirstChildElement("Name");
    if (!nameElement)
    {
        omittedElement(record, "its name", "Name", error);
        return false;
    }
    kToken name;
    if (!kXMLUtil::parseXMLToken(*nameElement, "value", name, kToken()))
    {
        badAttribute(record, "value", "Name", error);
        return false;
    }
    // Neutral values, factors of 1 and no knockback, though each is overwritten because a
    // multiplier has no base to fall back on and its elements are required.
    float range = 1.0f;
    float radius = 1.0f;
    float damage = 1.0f;
    float duration = 0.0f;
    float speed = 0.0f;
    if (!readFloat(element, "Range", "value", false, record, "its range modification", range, error) ||
        !readFloat(element, "Radius", "value", false, record, "its radius modification", radius, error) ||
        !readFloat(element, "Damage", "value", false, record, "its damage modification", damage, error) ||
        !readKnockback(element, false, record, "the knockback modification", duration, speed, error))
        return false;
    // DamageTypes is the one element a multiplier may leave out; it then adds no damage types.
    kMask damageTypes = 0;
    if (!readTypeList<aDamageMask>(element.FirstChildElement("DamageTypes"), "Type", record, damageTypes,
                                   error))
        return false;
    const kXmlElement* activeElement = element.FirstChildElement("Active");
    if (!activeElement)
    {
        omittedElement(record, "whether its initially active or not", "Active", error);
        return false;
    }
    // This is only the starting state; setStatus can change it on each user's copy.
    bool active = false;
    if (!kXMLUtil::parseXMLBool(*activeElement, "value", active, false))
    {
        badAttribute(record, "value", "Active", error);
        return false;
    }
    // A duplicate name has been fully checked by now, so its errors are still reported, but create
    // then keeps the earlier definition and the load goes on.
    m_multiplier.create(name, range, radius, damage, duration, speed, aDamageMask(damageTypes), active);
    return true;
}

const aMeleeAttackData* aMeleeAttackFoundation::getAttackData(const kToken& name) const
{
    auto found = m_attacks.find(name);
    // The pointer refers to the entry inside the foundation, not to a copy, so it must not outlive
    // the foundation. Null means that the name is unknown, which readXmlAttack uses to decide
    // whether elements are required.
    return found == m_attacks.end() ? nullptr : &found->data();
}

aMeleeAttackMultiplier* aMeleeAttackFoundation::createMultiplier() const
{
    // The copy is allocated from the heap that whatHeap reports for this foundation. It carries
    // its own active flags, so switching a multiplier for one user does not affect the others or
    // the file's set.
    auto* copy = new (*kMemorySystem::get().whatHeap(this)) aMeleeAttackMultiplier();
    if (copy)
        *copy = m_multiplier;
    return copy;
}

void aMeleeAttackFoundation::releaseMultiplier(aMeleeAttackMultiplier& multiplier) const
{
    // Ends the life of a set obtained from createMultiplier; call it once for each set, and do not
    // use the reference afterwards.
    delete &multiplier;
}
