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
    // An empty level again, with new records.
    void fresh()
    {
        manager.clear();
        if (records && !handedOver)
            delete records;
        records = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
        records->setDDFOwner(&system());
        handedOver = false;
    }
};

TEST_F(FallingDeathCamera, FollowsALiveCorpseOfAPlayer)
{
    struct Case
    {
        std::int32_t corpse;
        std::int32_t player;
        bool kept;
    };
    for (const Case& c : {Case{2, 1, true}, Case{2, -1, false}, Case{99, 0, false}})
    {
        SCOPED_TRACE(c.corpse * 10 + c.player);
        fresh();
        setDDFs({{"Camera", objtest::ddfText("aCameraFallingDeath")}, {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Camera", "Camera", 1);
        addRecord("Thing", "Corpse", 2);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        kGameObject* object = manager.getGameObject(kToken("Camera"));
        ASSERT_NE(object, nullptr);
        ASSERT_STREQ(object->typeinfo()->getName(), "aCameraFallingDeath");
        auto* camera = static_cast<aCameraFallingDeath*>(object);
        kMessageVariantArray args;
        args.add(c.corpse);
        args.add(c.player);
        camera->processMessage(kToken("message_setFallingCorpse"), args);
        if (c.kept)
        {
            EXPECT_EQ(camera->getCorpseId(), 2);
            EXPECT_EQ(camera->getPlayerNumber(), 1);
        }
        frame();
        EXPECT_EQ(manager.getGameObject(kToken("Camera")) != nullptr, c.kept);
    }
}
} // namespace
