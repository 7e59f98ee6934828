#pragma once
// aVendingMachine: a placed shop. A solid box with an optional model, an
// action box raised to the top of the box, and goods that float around the
// machine from its first tick. A player who walks up sees the price in the
// purchase display of the HUD and hears whether the balance is enough;
// pressing the action button then takes the price from the player's bank
// and hands every good to that player. A machine sells once: after the
// sale its action is switched off.
#include <cstddef>
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"

class aVendableItem;
class aVendingMachineArchetype;
class kCollisionInstance;
class kPropInstance;

class aVendingMachine : public kGameObject, public aiActionable
{
public:
    static const kTypeInfo s_typeinfo;
    static const char* const ERROR_COLLISION_INSTANCE;
    static const char* const ERROR_PROP_INSTANCE;

    aVendingMachine() = default;
    ~aVendingMachine() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    // The goods are put on their orbits on the first tick and move on the
    // later ones.
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onDeactivate() override;

    bool initialise(const kGameObjectRecord& record, const aVendingMachineArchetype& archetype, kString& err);

    // A sale to a registered player; anybody else gets and pays nothing.
    void onAction(kGameObject& buyer) override;
    // A player whose bank balance is at least the cost.
    bool shouldAllowAction(kGameObject& who) const override;
    void onEnteredActionableRadius(kGameObject& who) override;
    void onExitedActionableRadius(kGameObject& who) override;

    std::int32_t getCost() const { return m_cost; }
    bool isStocked() const { return m_stocked; }
    const ktArray<aVendableItem*>& getGoods() const { return m_goods; }
    aActionableComponent& getActionComponent() { return m_action; }
    kCollisionInstance* getCollisionInstance() const { return m_collision; }
    kPropInstance* getModel() const { return m_model; }
    // The object's transform lifted to the top of the box.
    kTransform getRaisedTransform() const;

private:
    const aVendingMachineArchetype& getMachineArchetype() const;
    kTransform raise(const kTransform& transform) const;
    void playCue(const kToken& cue) const;
    std::int32_t playerNumberOf(const kGameObject& who) const;
    void sendLevelEvent(const char* name, std::int32_t player, const std::int32_t* amount) const;

    aActionableComponent m_action;
    kCollisionInstance* m_collision = nullptr;
    kPropInstance* m_model = nullptr;
    std::int32_t m_cost = 0;
    ktArray<aVendableItem*> m_goods;
    bool m_stocked = false;
};
