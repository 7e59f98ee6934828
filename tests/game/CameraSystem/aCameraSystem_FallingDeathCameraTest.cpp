// The falling-death camera follows the corpse it is told of, and removes
// itself when told of no player or no live object.
#include <gtest/gtest.h>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/CameraSystem/aCameraSystem_Archetypes.h"

namespace
{
class FallingDeathCamera : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aCameraFallingDeathArchetype();
    }
};

TEST_F(FallingDeathCamera, FollowsALiveCorpseOfAPlayer)
{
    struct Case
    {
        const char* camera;
        std::int32_t corpse;
        std::int32_t player;
        bool kept;
    };
    const Case cases[] = {{"Follows", 10, 1, true}, {"NoPlayer", 10, -1, false}, {"NoCorpse", 99, 0, false}};
    setDDFs({{"Camera", objtest::ddfText("aCameraFallingDeath")}, {"Thing", objtest::ddfText("kTestThing")}});
    std::int32_t id = 1;
    for (const Case& c : cases)
        addRecord("Camera", c.camera, id++);
    addRecord("Thing", "Corpse", 10);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    for (const Case& c : cases)
    {
        auto* camera = static_cast<aCameraFallingDeath*>(manager.getGameObject(kToken(c.camera)));
        ASSERT_NE(camera, nullptr) << c.camera;
        ASSERT_STREQ(camera->typeinfo()->getName(), "aCameraFallingDeath");
        kMessageVariantArray args;
        args.add(c.corpse);
        args.add(c.player);
        camera->processMessage(kToken("message_setFallingCorpse"), args);
        if (c.kept)
        {
            EXPECT_EQ(camera->getCorpseId(), 10);
            EXPECT_EQ(camera->getPlayerNumber(), 1);
        }
    }
    frame();
    for (const Case& c : cases)
        EXPECT_EQ(manager.getGameObject(kToken(c.camera)) != nullptr, c.kept) << c.camera;
}
} // namespace
