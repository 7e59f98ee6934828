/*
 * Keeps one good floating inside a vending machine, from its item text to its sale. initialise has
 * to come first, as it stores the manager and splits the text into a name and an optional number;
 * spawn creates the object, and tick moves it around a centre. The object belongs to the manager,
 * so the item registers a reference to it and lets go in detachReference when told that the object
 * is ending.
 */
#include "game/VendingMachineSystem/aVendingMachineSystem_VendableItem.h"

#include <cstdint>
#include <cstdlib>

#include "engine/External/kExternal_System.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/PickupSystem/aPickupSystem_Vendable.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"

const char* const aVendableItem::ERROR_PARSE = "Failed to parse vendable item '%s'. \n    Format: 'ItemName' "
                                               "or 'ItemName([float1],[float2],....[floatN])'";

namespace
{
enum eItemToken : std::int32_t
{
    TOKEN_WORD = 0,
    TOKEN_OPEN = 1,
    TOKEN_CLOSE = 2,
    TOKEN_NUMBER = 3,
    TOKEN_COMMA = 4,
};

// A fraction in 0..1 from the program's random sequence.
float randomFraction()
{
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}

// Each component in ± limit, drawn z, then y, then x.
kVectorF3 randomVector(float limit)
{
    kVectorF3 v;
    // The fraction is stretched over the whole range: with a limit of 2, a fraction of 0.25 gives
    // 4 * 0.25 - 2 = -1.
    v.z = 2.0f * limit * randomFraction() - limit;
    v.y = 2.0f * limit * randomFraction() - limit;
    v.x = 2.0f * limit * randomFraction() - limit;
    return v;
}
} // namespace

aVendableItem::~aVendableItem()
{
    release();
}

bool aVendableItem::parse(const kString& text, kString& name, ktArray<float>& numbers, kString& err)
{
    kLexer lexer;
    lexer.registerToken(TOKEN_WORD, kString("\\w+"));
    // An opening bracket or a comma: either may come before a number.
    lexer.registerToken(TOKEN_OPEN, kString("\\(|,"));
    lexer.registerToken(TOKEN_CLOSE, kString("\\)"));
    // The trailing f is matched as part of the number, but atof stops at it, so "2.5f" gives 2.5.
    lexer.registerToken(TOKEN_NUMBER, kString("-?[0-9]+(\\.[0-9]+)?f?"));
    lexer.registerToken(TOKEN_COMMA, kString(","));
    numbers.clear();
    if (!lexer.loadString(text) || !lexer.checkToken(TOKEN_WORD))
    {
        err.printf(ERROR_PARSE, text.c_str());
        return false;
    }
    name = lexer.getLastMatch();
    // Only the first number is ever used; whatever follows it is ignored.
    if (lexer.checkToken(TOKEN_OPEN) && lexer.checkToken(TOKEN_NUMBER))
        numbers.add(static_cast<float>(std::atof(lexer.getLastMatch().c_str())));
    // A missing or malformed number is no error: the name stands and numbers stays empty, so spawn
    // leaves the pickup's ammo alone.
    return true;
}

std::int32_t aVendableItem::truncated(float number)
{
    // Casting a float outside the integer's range is undefined, so both ends are clamped first.
    // Written as a negated comparison, the test also catches NaN, which gives INT32_MIN. In range
    // the fraction is dropped: 12.9 gives 12 and -12.9 gives -12.
    if (!(number > -2147483648.0f))
        return INT32_MIN;
    if (number >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<std::int32_t>(number);
}

bool aVendableItem::initialise(kGameObjectManager& manager, const kToken& itemText, kString& err)
{
    m_manager = &manager;
    m_itemName = kString(itemText.str());
    kString name;
    // Parsed into a local name, so that after a failure m_itemName still holds the whole text.
    if (!parse(m_itemName, name, m_numbers, err))
        return false;
    m_itemName = name;
    return true;
}

bool aVendableItem::spawn(const kTransform& transform, float maxOffset, float maxVelocity, float gravity,
                          float radius)
{
    if (!m_manager)
        return false;
    // The goods float around a point one unit below the given position: a height of 5 puts the
    // centre at 4.
    m_centre = transform.getTranslate() - kVectorF3(0.0f, 0.0f, 1.0f);
    kGameObject* object = m_manager->createGameObject(kToken(m_itemName.c_str()), transform);
    if (!object)
        return false;
    auto* vendable = internal_query_interface<aiVendable>(aiVendable::INTERFACE_NAME, object);
    // Not kept unless the manager will tell us of its end.
    if (!vendable || !m_manager->registerReference(*object, *this))
    {
        m_manager->destroyGameObject(*object);
        return false;
    }
    m_vendable.reset(aiVendable::INTERFACE_NAME, object);
    vendable->vendableStocked();
    m_offset = randomVector(maxOffset);
    // Asked again: being stocked runs the good's own code.
    object = m_vendable.getObject();
    // If the good ended while being stocked, detachReference has already cleared m_vendable and
    // there is nothing left to place.
    if (!object)
        return false;
    object->setPosition(m_centre + m_offset);
    m_velocity = randomVector(maxVelocity);
    m_gravity = gravity;
    m_radius = radius;
    if (m_numbers.getCount() > 0)
        if (auto* gun =
                internal_query_interface<aiRangedWeaponPickup>(aiRangedWeaponPickup::INTERFACE_NAME, object))
            gun->updatePickupAmmo(truncated(m_numbers[0]));
    return true;
}

void aVendableItem::tick(float dt)
{
    kGameObject* object = m_vendable.getObject();
    if (!object)
        return;
    kVectorF3 toward = m_offset * -1.0f;
    toward.normalize();
    // The pull has the same strength at any distance from the centre: a gravity of 2 over 0.1
    // seconds adds 0.2 to the velocity. The velocity changes first, so the move below already uses
    // it.
    m_velocity += toward * (m_gravity * dt);
    m_offset += m_velocity * dt;
    if (m_offset.length() > m_radius)
    {
        // Stopped on the boundary, the good falls back in.
        m_offset = m_offset.normalized() * m_radius;
        m_velocity = kVectorF3();
    }
    // The stretch applies to the shown position only; m_offset stays unstretched, so the radius
    // test above works on a plain sphere.
    object->setPosition(m_centre + kVectorF3(m_offset.x, m_offset.y, VERTICAL_STRETCH * m_offset.z));
}

void aVendableItem::vendableSold(kGameObject& buyer)
{
    // The good is told before release, which clears the pointer. If it has already gone, only the
    // release is left to do.
    if (aiVendable* vendable = m_vendable.get())
        vendable->vendableSold(buyer);
    release();
}

void aVendableItem::detachReference(kGameObject& object)
{
    // A notice about some other object must not drop the good held now.
    if (!m_vendable.isFrom(object))
        return;
    m_vendable.reset();
}

void aVendableItem::release()
{
    // Deregistering keeps the manager from calling an item that no longer exists. The object
    // itself is not destroyed, and a second call finds nothing held and does nothing more.
    if (kGameObject* object = m_vendable.getObject(); object && m_manager)
        m_manager->deregisterReference(*object, *this);
    m_vendable.reset();
}
