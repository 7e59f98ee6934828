#pragma once
// aChasingEnemyController: the enemy controller that also keeps its enemy
// turned toward the closest human player (of the first two player slots)
// and works out, each frame, the spot the enemy chases: the player, a spot
// in front of or behind the player with a random spread, a spot to the
// player's left or right, or the enemy's own position. The state machine
// chooses the spot by name ("se_setTargetLocation"); resets keep it.
// Limitations:
// [ ] spread of the spots: the left and right spread items are read but, as for the
//     original data, give none
#include "game/EnemySystem/aEnemySystem_EnemyController.h"

class aChasingEnemyController : public aEnemyController
{
public:
    // Per-object items, read in this order.
    static const kToken DDFVALUE_IN_FRONT_DISTANCE;
    static const kToken DDFVALUE_IN_FRONT_VARIANCE;
    static const kToken DDFVALUE_BEHIND_DISTANCE;
    static const kToken DDFVALUE_BEHIND_VARIANCE;
    static const kToken DDFVALUE_LEFT_DISTANCE;
    static const kToken DDFVALUE_LEFT_VARIANCE;
    static const kToken DDFVALUE_RIGHT_DISTANCE;
    static const kToken DDFVALUE_RIGHT_VARIANCE;
    // The spots setTargetLocation understands.
    static const kToken TARGET_NONE;
    static const kToken TARGET_PLAYER;
    static const kToken TARGET_IN_FRONT_OF_PLAYER;
    static const kToken TARGET_LEFT_OF_PLAYER;
    static const kToken TARGET_RIGHT_OF_PLAYER;
    static const kToken TARGET_BEHIND_PLAYER;
    // Only these player slots are chased.
    static constexpr std::int32_t CHASED_PLAYER_SLOTS = 2;

    aChasingEnemyController() = default;
    ~aChasingEnemyController() override = default;

    // The enemy controller's items, then the eight spot items.
    bool initialise(const kGameObjectRecord& record, aControllerCommandStructure& commands, kString& err);
    void tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record) override;

    // Names the spot to chase and draws a new spread direction.
    void setTargetLocation(const kToken& name);
    const kVectorF3& getTargetLocation() const { return m_targetLocation; }
    const kToken& getTargetLocationName() const { return m_targetLocationName; }
    const kVectorF3& getPlayerPosition() const { return m_playerPosition; }

private:
    void updatePlayer();
    void updateTargetLocation();

    float m_inFrontDistance = 0.0f;
    float m_inFrontVariance = 0.0f;
    float m_behindDistance = 0.0f;
    float m_behindVariance = 0.0f;
    float m_leftDistance = 0.0f;
    float m_leftVariance = 0.0f;
    float m_rightDistance = 0.0f;
    float m_rightVariance = 0.0f;
    kToken m_targetLocationName;
    kVectorF3 m_randomOffset;
    kVectorF3 m_targetLocation;
    kVectorF3 m_playerPosition;
    kVectorF3 m_playerForward;
};
