#pragma once
// aSpeederArchetype: what all speeders of one type share: on top of the
// player type's data, the projectiles it may fire (kept loaded with it; the
// first is the one it fires) and the auto-aim settings.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerArchetype.h"

class aSpeederArchetype : public aPlayerArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aSpeederArchetype() = default;
    ~aSpeederArchetype() override = default;

    // An aSpeeder initialised from record; null when that fails, err then
    // naming the type's file and the record before the reason.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The player type's data, the projectiles, then the auto-aim settings;
    // the first failure stops it with its text, after the type's file name.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override { aPlayerArchetype::onLoad(); }
    void onDeload() const override { aPlayerArchetype::onDeload(); }

    const ktArray<kToken>& getProjectileNames() const { return m_projectileNames; }
    const aAutoAimComponentFoundation& getAutoAimFoundation() const { return m_autoAimFoundation; }

private:
    bool readItems(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                   kString& err);

    ktArray<kToken> m_projectileNames;
    aAutoAimComponentFoundation m_autoAimFoundation;
};
