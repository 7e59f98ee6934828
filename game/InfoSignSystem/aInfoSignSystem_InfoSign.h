#pragma once
// aInfoSign: a sign a player reads with the action button. Anybody in its
// action box may read it; reading shows the texts of the sign's dialog
// lines, joined without a separator, in the reader's viewport for 8
// seconds, as often as the button is pressed.
#include <cstddef>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"

class aInfoSignArchetype;
class kPropInstance;

class aInfoSign : public kGameObject, public aiActionable
{
public:
    static const kTypeInfo s_typeinfo;
    static const char* const ERROR_PROP_INSTANCE;
    static constexpr float TEXT_SECONDS = 8.0f;

    aInfoSign() = default;
    ~aInfoSign() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;

    bool initialise(const kGameObjectRecord& record, const aInfoSignArchetype& archetype, kString& err);

    // Shows the text to the reader; nothing without a dialog system.
    void onAction(kGameObject& reader) override;
    bool shouldAllowAction(kGameObject&) const override { return true; }
    void onEnteredActionableRadius(kGameObject&) override {}
    void onExitedActionableRadius(kGameObject&) override {}

    aActionableComponent& getActionComponent() { return m_action; }
    kPropInstance* getModel() const { return m_model; }

private:
    aActionableComponent m_action;
    kPropInstance* m_model = nullptr;
};
