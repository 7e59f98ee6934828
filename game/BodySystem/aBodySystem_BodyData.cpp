// The body data file reader: collision mask and body parts of one file into
// a foundation, and the checks and world elements once all files are read.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"

// Marks a name or bone that was not given. The reader compares against it, so a new part cannot
// bear this text as its name, nor the primary as its bone.
const kToken aBodyPartFoundation::UNINITIALISED_STRING("UNINITIALISED");
// Held by primaryPartName until a file defines the primary, which is how finaliseLoading can tell
// that none did.
const kToken aBodyComponentFoundation::DEFAULT_PRIMARY_BODY_PART_NAME("PRIMARY NAME UNINITIALISED");
const kToken aBodyComponentFoundation::DEFAULT_MESSAGE_NAME("bc_defaultHit");
const kToken& aBodyComponentFoundation::DEFAULT_HIT_MESSAGE = aBodyComponentFoundation::DEFAULT_MESSAGE_NAME;
// Opaque red, used for a geometry flash that has no Colour tag.
const kColour aBodyComponentFoundation::DEFAULT_BODY_PART_COLOUR_FLASH_COLOUR(1.0f, 0.0f, 0.0f, 1.0f);

namespace
{
// The attribute's text; "" when absent.
const char* attributeOf(const TiXmlElement& element, const char* name)
{
    // Never null, so callers can compare the text or test its first character directly. An absent
    // attribute and an empty one look the same to them.
    const char* value = element.Attribute(name);
    return value ? value : "";
}

const char* valueOf(const TiXmlElement& element)
{
    return attributeOf(element, "value");
}

// "Error when parsing <group>s <element>. The <attribute> attribute is
// either misspelled or absent." followed by advice.
void missingAttribute(kString& error, const char* group, const char* element, const char* attribute,
                      const char* advice)
{
    error.printf("Error when parsing %ss %s. The %s attribute is either misspelled or absent.%s", group,
                 element, attribute, advice);
}

// The float of text, an attribute of element; NaN and infinities (which
// slip past every bound, a NaN radius through "radius < epsilon") fail with
// the element's tag and line.
bool readFloat(const TiXmlElement& element, const char* text, float& out, kString& error)
{
    // atof gives 0 for text that holds no number, so "abc" is read as 0 and passes; "nan", "inf"
    // and a value too large for a float are what the test below stops.
    const float value = static_cast<float>(std::atof(text));
    if (!std::isfinite(value))
    {
        error.printf("Error when parsing %s at line %d. The value \"%s\" is not a finite number.",
                     element.Value(), element.Row(), text);
        return false;
    }
    // Written only on success, so a failed read leaves the earlier value in place.
    out = value;
    return true;
}

// "Error when parsing <group>. The <tag> tag is mandatory ..." with the
// tail naming what the tag holds.
void mandatoryTag(kString& error, const char* tag, const char* holding)
{
    error.printf(
        "Error when parsing BodyParts. The %s tag is mandatory when specifying a new body part (or the "
        "primary for the first time) and it's absent. Please insert the tag with a value attribute holding "
        "%s",
        tag, holding);
}

// The last value of the part's tag children (null when there are none) and
// its element; an empty value fails, and so does a new part without the tag.
bool readPartValue(TiXmlElement& element, const char* tag, bool isNew, const char* holding,
                   const char* advice, kString& error, const char*& last,
                   const TiXmlElement** lastElement = nullptr)
{
    // Cleared first because loadBodyPart passes the same variable for the bone and the radius.
    // Without this, a part lacking a Radius tag would have its bone name read as a number.
    last = nullptr;
    TiXmlElement* e = element.FirstChildElement(tag);
    // Only a new part needs the tag. For a known part a null result means that the value it
    // already has is kept.
    if (isNew && !e)
    {
        mandatoryTag(error, tag, holding);
        return false;
    }
    // Every tag is checked although only the last one counts, so an empty tag ahead of a good one
    // still fails.
    for (; e; e = e->NextSiblingElement(tag))
    {
        if (!*valueOf(*e))
        {
            missingAttribute(error, "BodyParts", tag, "value", advice);
            return false;
        }
        last = valueOf(*e);
        if (lastElement)
            *lastElement = e;
    }
    return true;
}

kCollisionComponent* collisionComponentOf(kWorld& world)
{
    // Without a running system the result is null, and finaliseLoading then makes no spheres
    // instead of failing.
    kCollisionSystem* system = kCollisionSystem::get();
    return system ? world.getWorldComponentAs<kCollisionComponent>(*system) : nullptr;
}

kAnimationComponent* animationComponentOf(kWorld& world)
{
    // As for collisions: null here means the parts get no indicator models.
    kAnimationSystem* system = kAnimationSystem::get();
    return system ? world.getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
}

// Every <change type="Add|Remove" value="..."/> child of list in order,
// handed to apply(add, value); the first bad type or empty value fails.
template <class APPLY>
bool readChanges(TiXmlElement& list, const char* group, const char* change, const char* valueAdvice,
                 kString& error, APPLY apply)
{
    // Changes take effect as they are read, so those ahead of a bad one have already been applied
    // when this fails. createBodyComponentFoundation throws the whole foundation away in that
    // case.
    for (TiXmlElement* e = list.FirstChildElement(change); e; e = e->NextSiblingElement(change))
    {
        const char* type = attributeOf(*e, "type");
        // The comparison is exact, so "add" in lower case is refused.
        const bool add = std::strcmp(type, "Add") == 0;
        if (!add && std::strcmp(type, "Remove") != 0)
        {
            missingAttribute(error, group, change, "type",
                             " Please insert the attribute with either the string Add or Remove");
            return false;
        }
        const char* value = valueOf(*e);
        if (!*value)
        {
            missingAttribute(error, group, change, "value", valueAdvice);
            return false;
        }
        apply(add, value);
    }
    return true;
}

bool readMaskChanges(TiXmlElement& list, aBodyPartFoundation& part, kString& error)
{
    // The changes build on the mask the part already has: the object mask of the request for a new
    // part, or what the parent file left for an inherited one.
    return readChanges(list, "ObjectMask", "MaskChange", "", error,
                       [&](bool add, const char* value) { part.setObjectMaskChange(add, kToken(value)); });
}

bool readVulnerabilityChanges(TiXmlElement& list, aBodyPartFoundation& part, kString& error)
{
    // The order of the changes matters. A new part is vulnerable to every type, so Remove All
    // followed by Add of one type leaves only that type, while the reverse order leaves none.
    return readChanges(
        list, "DamageTypeVulnerability", "VulnerabilityChange",
        " Please insert the attribute holding either a string representing the damage type, or the "
        "All keyword.",
        error,
        [&](bool add, const char* value)
        {
            // Add All and Remove None: every type; Remove All and Add None: none.
            if (std::strcmp(value, "All") == 0)
                part.setAllDamageTypeVulnerabilities(add);
            else if (std::strcmp(value, "None") == 0)
                part.setAllDamageTypeVulnerabilities(!add);
            else
                part.setDamageTypeVulnerability(add, kToken(value));
        });
}

// Each Geometry tag gives either one flash for the part or, with an ID of All, the flash values of
// the whole body. Flashes are added to those the part already has, so a child file extends its
// parent's list unless it uses All.
bool readGeometryFlashes(TiXmlElement& list, aBodyPartFoundation& part, aBodyComponentFoundation& body,
                         kString& error)
{
    static const char* const ID_ADVICE =
        " Please insert the attribute holding a valid integer so we know what geometry we're dealing with.";
    for (TiXmlElement* geometry = list.FirstChildElement("Geometry"); geometry;
         geometry = geometry->NextSiblingElement("Geometry"))
    {
        // The duration starts at the 0.2 of the struct and stays there when no Duration tag gives
        // a value.
        aBodyPartCommon::tGeometryColourFlash flash;
        flash.colour = aBodyComponentFoundation::DEFAULT_BODY_PART_COLOUR_FLASH_COLOUR;
        bool all = false;
        TiXmlElement* id = geometry->FirstChildElement("ID");
        if (!id)
        {
            error =
                "Error when parsing GeometryColourFlashOnHits Geometry. The ID tag is either misspelled or "
                "absent. Please insert the tag holding a valid integer so we know what geometry we're "
                "dealing "
                "with.";
            return false;
        }
        // The last ID decides: All followed by 3 means geometry 3 alone, and 3 followed by All
        // means the whole body.
        for (; id; id = id->NextSiblingElement("ID"))
        {
            const char* value = valueOf(*id);
            if (!*value)
            {
                missingAttribute(error, "GeometryColourFlashOnHit", "ID", "value", ID_ADVICE);
                return false;
            }
            all = std::strcmp(value, "All") == 0;
            // atoi gives 0 for text without digits, so such an ID picks geometry 0.
            if (!all)
                flash.geometry = static_cast<unsigned long>(std::atoi(value));
        }
        // A Duration without a value is passed over, unlike an ID without one, which fails.
        for (TiXmlElement* d = geometry->FirstChildElement("Duration"); d;
             d = d->NextSiblingElement("Duration"))
            if (*valueOf(*d) && !readFloat(*d, valueOf(*d), flash.duration, error))
                return false;
        if (TiXmlElement* colour = geometry->FirstChildElement("Colour"))
        {
            // A Colour tag starts from opaque black, not from the default red, so one that holds
            // only Green at 1 gives pure green and not yellow. Several Colour tags add to the same
            // result, channel by channel.
            flash.colour = kColour(0.0f, 0.0f, 0.0f, 1.0f);
            for (; colour; colour = colour->NextSiblingElement("Colour"))
            {
                const char* names[] = {"Red", "Green", "Blue"};
                // Same order as the names above: index c has to pick the tag and the channel that
                // belong together.
                float* channels[] = {&flash.colour.r, &flash.colour.g, &flash.colour.b};
                for (int c = 0; c < 3; ++c)
                    for (TiXmlElement* e = colour->FirstChildElement(names[c]); e;
                         e = e->NextSiblingElement(names[c]))
                        if (*valueOf(*e) && !readFloat(*e, valueOf(*e), *channels[c], error))
                            return false;
            }
        }
        if (all)
        {
            // All drops the flashes this part has gathered so far, the inherited ones included.
            // The duration and colour go to the body, not to the part, so the last All read in any
            // part or file sets them for the whole body.
            part.setAllGeometryToColourFlash();
            body.allPartsFlashDuration = flash.duration;
            body.allPartsFlashColour = flash.colour;
        }
        else
            part.flashes.add(flash);
    }
    return true;
}

bool readHitMessages(TiXmlElement& list, aBodyPartFoundation& part, kString& error)
{
    // Each HitMessages tag replaces the list, the inherited one too. With two tags in a part the
    // second one holds, and a tag without a Message leaves the part with no messages.
    part.hitMessages.clear();
    for (TiXmlElement* message = list.FirstChildElement("Message"); message;
         message = message->NextSiblingElement("Message"))
    {
        const char* value = valueOf(*message);
        if (!*value)
        {
            missingAttribute(
                error, "HitMessages", "Message", "value",
                " Please insert the attribute holding a message name (follows C++ style conventions).");
            return false;
        }
        const kToken name(value);
        bool known = false;
        // hitWith sends each listed message once per hit, so a repeated name would reach the owner
        // twice. A, B, A is kept as A, B.
        for (const kToken& held : part.hitMessages)
            known = known || held == name;
        if (!known)
            part.hitMessages.add(name);
    }
    return true;
}
} // namespace

// The message name is not used here: hitMessages stays empty until loadBodyPart fills it. The
// vulnerability keeps its default of all bits, so a new part can be hurt by every damage type.
aBodyPartFoundation::aBodyPartFoundation(const kToken& partName, const kToken& boneName, float partRadius,
                                         kCollisionSphere* collisionElement, kElement* targetElement,
                                         float duration, float wait, kMask mask, const kToken&, bool ignores)
    : name(partName), bone(boneName), radius(partRadius), collision(collisionElement), target(targetElement),
      indicatorDuration(duration), indicatorWait(wait), objectMask(mask), ignoresAttacks(ignores)
{
}

void aBodyPartFoundation::setObjectMaskChange(bool add, const kToken& objectClass)
{
    const kMask bit = kObjectMask::getMaskFromToken(objectClass);
    // Only the bits of this class change: from a mask of 6, removing 2 leaves 4, and adding 8 to
    // that gives 12. Adding a bit already set, or removing one that is not, changes nothing.
    objectMask = add ? (objectMask | bit) : (objectMask & ~bit);
}

void aBodyPartFoundation::setDamageTypeVulnerability(bool add, const kToken& damageType)
{
    const kMask bit = aDamageMask::getMaskFromToken(damageType);
    // A cleared bit does not shield the part from a mixed hit: isBodyPartVulnerable needs just one
    // common bit, so with 4 removed a mask of 5 still counts through its 1.
    vulnerability = add ? (vulnerability | bit) : (vulnerability & ~bit);
}

// Destroys the elements here because aBodyPartFoundation does not: a copied part shares its
// pointers with the original, and the copy's destructor must leave them alone. Both are null until
// finaliseLoading has run.
aBodyComponentFoundation::~aBodyComponentFoundation()
{
    for (aBodyPartFoundation& part : parts)
    {
        if (part.collision)
            part.collision->destroy();
        if (part.target)
            part.target->destroy();
    }
}

// The result points into parts, so it must not be kept across an add, which may move the array.
aBodyPartFoundation* aBodyComponentFoundation::findPart(const kToken& name)
{
    for (aBodyPartFoundation& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

bool aBodyComponentFoundation::getBodyPart(const kToken& name, const aBodyPartFoundation*& part) const
{
    // findPart changes nothing, and its result leaves here as a pointer to const, so the cast only
    // spares a second search loop.
    part = const_cast<aBodyComponentFoundation*>(this)->findPart(name);
    return part != nullptr;
}

std::int32_t aBodyComponentFoundation::getPrimaryBodyPartIndex() const
{
    for (std::int32_t i = 0; i < parts.getCount(); ++i)
        if (parts[i].name == primaryPartName)
            return i;
    // The same value as aBodyComponent's INVALID_BODY_PART_INDEX, so the component can hand it on
    // unchanged.
    return -1;
}

// Called once per file of the inheritance chain, parents first. Nothing is reset at the start, so
// each file works on what the earlier ones left. A null root counts as a file with nothing to add.
bool aBodyComponentFoundation::loadSomeFileData(TiXmlElement* root, const kObjectMask& objectMask,
                                                kString& error)
{
    if (!root)
        return true;
    for (TiXmlElement* e = root->FirstChildElement("CollisionMask"); e;
         e = e->NextSiblingElement("CollisionMask"))
        if (!loadCollisionMaskData(*e, error))
            return false;
    for (TiXmlElement* e = root->FirstChildElement("BodyParts"); e; e = e->NextSiblingElement("BodyParts"))
        if (!loadBodyPartsData(*e, objectMask, error))
            return false;
    return true;
}

bool aBodyComponentFoundation::loadCollisionMaskData(TiXmlElement& element, kString& error)
{
    for (TiXmlElement* e = element.FirstChildElement("CollidesWith"); e;
         e = e->NextSiblingElement("CollidesWith"))
    {
        const char* value = valueOf(*e);
        if (!*value)
        {
            error = "Error when parsing a CollidesWith. The value attribute is misspelled or absent. Please "
                    "insert "
                    "it with a valid string so we know what objects types we collide with.";
            return false;
        }
        // Classes are only ever added, over all tags and files: a parent's 1 and a child's 4 give
        // 5. No tag here takes one away, and the result applies to the spheres of all parts.
        collisionMask |= kObjectMask::getMaskFromToken(kToken(value));
    }
    return true;
}

bool aBodyComponentFoundation::loadBodyPartsData(TiXmlElement& element, const kObjectMask& objectMask,
                                                 kString& error)
{
    for (TiXmlElement* e = element.FirstChildElement("BodyPart"); e; e = e->NextSiblingElement("BodyPart"))
    {
        const char* type = attributeOf(*e, "type");
        // The type decides how loadBodyPart looks the part up: the primary by the name it already
        // has, an additional part by its Name tag.
        const bool primary = std::strcmp(type, "Primary") == 0;
        if (!primary && std::strcmp(type, "Additional") != 0)
        {
            error =
                "Error when parsing a BodyPart. The type attribute is either misspelled or absent. Please "
                "insert the attribute holding a valid string of either Primary or Additional.";
            return false;
        }
        if (!loadBodyPart(*e, primary, objectMask, error))
            return false;
    }
    return true;
}

// Creates a part or changes an existing one, depending on whether the lookup finds it. A new part
// must bring a name, a bone and a radius; for a known part a missing tag mostly means no change,
// with HitMessages as the exception.
bool aBodyComponentFoundation::loadBodyPart(TiXmlElement& element, bool primary,
                                            const kObjectMask& objectMask, kString& error)
{
    kToken name = aBodyPartFoundation::UNINITIALISED_STRING;
    // Kept apart from name because giving a Name to a known primary is an error, whatever the text
    // is.
    bool named = false;
    for (TiXmlElement* e = element.FirstChildElement("Name"); e; e = e->NextSiblingElement("Name"))
    {
        if (!*valueOf(*e))
        {
            missingAttribute(error, "BodyParts", "Name", "value",
                             " Please insert the attribute holding a valid string.");
            return false;
        }
        name = kToken(valueOf(*e));
        named = true;
    }
    // Until a primary exists, primaryPartName holds its marker text, which no part can bear, so
    // the first Primary tag finds nothing and makes a part. Later ones, in this file or a child,
    // find that part without a Name tag.
    aBodyPartFoundation* part = findPart(primary ? primaryPartName : name);
    bool isNew = false;
    if (!part)
    {
        // An additional part without a Name also ends up here: it was looked up under the marker
        // text, and since that text is refused for new parts, no part can match it.
        if (name == aBodyPartFoundation::UNINITIALISED_STRING || name == DEFAULT_PRIMARY_BODY_PART_NAME)
        {
            error =
                "Error when parsing BodyParts. The Name tag is mandatory when specifying a new body part (or "
                "the primary for the first time) and it's absent. Please insert the tag with a value "
                "attribute "
                "holding a valid string, so we know which part we're dealing with.";
            return false;
        }
        // The bone and the radius are placeholders: isNew makes both tags mandatory below. The
        // object mask of the request is where the part's MaskChange tags start from.
        if (!parts.add(aBodyPartFoundation(name, aBodyPartFoundation::UNINITIALISED_STRING, 0.0f, nullptr,
                                           nullptr, 0.0f, 0.0f, objectMask.toMask(), DEFAULT_MESSAGE_NAME,
                                           false)))
        {
            error = "Out of memory for a body part";
            return false;
        }
        // Fetched after the add, since the array holds a copy of the part passed in and the
        // readers below have to change that copy.
        part = &parts[parts.getCount() - 1];
        isNew = true;
    }
    else if (primary && named)
    {
        // Only the primary is refused a Name at this point. An additional part has to repeat its
        // name, as that is how it was found.
        error = "Error when parsing BodyParts. The Name tag can not be specified for the primary after its "
                "already "
                "been defined. Please remove this tag and rename the primary in a parent file if necessary.";
        return false;
    }
    // Matters for the first Primary tag, which records the name getPrimaryBodyPartIndex and
    // finaliseLoading search for. For a known primary it changes nothing.
    if (primary)
        primaryPartName = part->name;

    const char* text = nullptr;
    if (!readPartValue(
            element, "AttachmentBone", isNew, "a valid string, so we know which bone to attach to.",
            " Please insert the attribute holding a valid string, or remove the tag.", error, text))
        return false;
    if (text)
        part->bone = kToken(text);
    // The element is kept beside the text so that a bad number is reported with the tag and line
    // it came from.
    const TiXmlElement* radius = nullptr;
    if (!readPartValue(
            element, "Radius", isNew, "a valid float, so we know this parts radius.",
            " Please insert the attribute holding a valid float, or remove the overriding Radius tag.", error,
            text, &radius))
        return false;
    if (text && !readFloat(*radius, text, part->radius, error))
        return false;
    // Several ObjectMask tags are applied one after another to the same mask, so a later one can
    // undo an earlier one.
    for (TiXmlElement* e = element.FirstChildElement("ObjectMask"); e;
         e = e->NextSiblingElement("ObjectMask"))
        if (!readMaskChanges(*e, *part, error))
            return false;
    for (TiXmlElement* e = element.FirstChildElement("IgnoreAttacks"); e;
         e = e->NextSiblingElement("IgnoreAttacks"))
    {
        const char* value = valueOf(*e);
        if (!*value)
        {
            missingAttribute(error, "BodyParts", "IgnoreAttacks", "value",
                             " Please insert the attribute holding either true or false.");
            return false;
        }
        // Only the exact words count, so "True" or "1" fails instead of being taken as false.
        if (std::strcmp(value, "true") != 0 && std::strcmp(value, "false") != 0)
        {
            error =
                "Error when parsing BodyPartss IgnoreAttacks. The value attribute contains an unrecognized "
                "value. Please insert the attribute holding either true or false.";
            return false;
        }
        // The value new components start with; each can then change its own copy through
        // setBodyPartIgnoresAttacks.
        part->ignoresAttacks = std::strcmp(value, "true") == 0;
    }
    for (TiXmlElement* e = element.FirstChildElement("DamageTypeVulnerability"); e;
         e = e->NextSiblingElement("DamageTypeVulnerability"))
        if (!readVulnerabilityChanges(*e, *part, error))
            return false;
    for (TiXmlElement* e = element.FirstChildElement("GeometryColourFlashOnHit"); e;
         e = e->NextSiblingElement("GeometryColourFlashOnHit"))
        if (!readGeometryFlashes(*e, *part, *this, error))
            return false;
    // Unlike the other tags, a missing HitMessages does not keep what the part had: the list goes
    // back to the default message. A child file that changes only the radius of a part therefore
    // has to repeat its parent's messages to keep them.
    TiXmlElement* messages = element.FirstChildElement("HitMessages");
    if (!messages)
    {
        part->hitMessages.clear();
        part->hitMessages.add(DEFAULT_MESSAGE_NAME);
    }
    for (; messages; messages = messages->NextSiblingElement("HitMessages"))
        if (!readHitMessages(*messages, *part, error))
            return false;
    for (TiXmlElement* e = element.FirstChildElement("TargetIndicator"); e;
         e = e->NextSiblingElement("TargetIndicator"))
    {
        if (!*valueOf(*e))
        {
            error = "Error when parsing BodyPartss TargetIndicator. The value attribute is either absent or "
                    "not a "
                    "valid path.";
            return false;
        }
        // Both attributes are tested before either is read, because atof cannot take the null an
        // absent attribute gives.
        for (const char* attribute : {"wait", "duration"})
            if (!e->Attribute(attribute))
            {
                missingAttribute(error, "BodyParts", "TargetIndicator", attribute,
                                 " Please insert the attribute holding a valid float.");
                return false;
            }
        // Both are in the seconds that aBodyPart::tick counts down.
        if (!readFloat(*e, e->Attribute("wait"), part->indicatorWait, error) ||
            !readFloat(*e, e->Attribute("duration"), part->indicatorDuration, error))
            return false;
        // Only the path is noted while reading. A child file can still replace it, and the model
        // is loaded once, in finaliseLoading.
        part->targetPath = kTokenPath(valueOf(*e));
    }
    return true;
}

// Has to run after the whole inheritance chain is read, as the checks and the spheres need the
// final values. It is meant to run once per foundation: a second run would overwrite the element
// pointers without destroying the first elements.
bool aBodyComponentFoundation::finaliseLoading(kWorld& world, float scaling, kString& error)
{
    const kString where = path.asString('\\');
    const aBodyPartFoundation* primary = nullptr;
    // Checked here and not per file, so a parent file may leave the primary for its child to
    // define.
    if (primaryPartName == DEFAULT_PRIMARY_BODY_PART_NAME || !getBodyPart(primaryPartName, primary))
    {
        error.printf(
            "Body part foundation finalization for %s failed. The Primary body part has not been defined "
            "yet.",
            where.c_str());
        return false;
    }
    if (primary->bone == aBodyPartFoundation::UNINITIALISED_STRING)
    {
        error.printf(
            "Body part foundation finalization for %s failed. The Primary body part has not been been "
            "given an attachment bone yet.",
            where.c_str());
        return false;
    }
    // Reading accepts any finite number, so a primary radius of 0, -1 or text without a number
    // gets this far and is stopped here.
    if (primary->radius < kMath::K_EPSILON)
    {
        error.printf(
            "Body part foundation finalization for %s failed. The Primary body part has not been been "
            "given a radius value yet, or the value is invalid (negative or too small).",
            where.c_str());
        return false;
    }
    // Stored for two later uses: getBodyPartCollisionRadius multiplies by it, and a further
    // request for the cached path is compared with it.
    scale = scaling;
    kCollisionComponent* collision = collisionComponentOf(world);
    kAnimationComponent* animation = animationComponentOf(world);
    for (aBodyPartFoundation& part : parts)
    {
        // The scaled radius goes to the sphere alone; part.radius stays as read, so the scale is
        // never applied twice. Without a collision component the elements stay null and this still
        // returns true, but createBodyPartCollection then fails at the first part.
        if (collision)
            part.collision =
                collision->loadCollisionSphere(part.radius * scaling, part.objectMask, collisionMask);
        // A part without a path gets no indicator, and a null element is not an error:
        // createBodyPartCollection builds the part without one.
        if (animation && !part.targetPath.isEmpty())
            part.target = animation->loadPropElement(part.targetPath, kToken("Default"));
    }
    return true;
}
