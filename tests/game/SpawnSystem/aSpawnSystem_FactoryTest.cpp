// Factories in a test level without a world: when products appear relative
// to the activation and to losses, where they appear, and the archetype's
// collision box that only a non-zero "extends" asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
#include "game/SpawnSystem/aSpawnSystem_Factory.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace
{
std::string factoryItems(const char* extends = "(0, 0, 0)")
{
    return std::string("element propElement = null;\nstring propXMLFile = \"\";\nvector extends = ") +
           extends +
           ";\nvector productionPoint = (0, 0, 2);\nfloat productionTime = 5.0;\n"
           "int maximumNumberOfProducts = 2;\nstring product = \"Thing\";\n";
}

// The product is loaded with the factory as its prerequisite, as level
// data lists it.
class FactoryTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aFactoryArchetype();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")},
                 {"Factory", objtest::ddfText("aFactory", factoryItems().c_str(), "\"Thing\"")},
                 {"Boxed", objtest::ddfText("aFactory", factoryItems("(1, 0, 0)").c_str())},
                 {"Inside-out", objtest::ddfText("aFactory", factoryItems("(-1, 0, 0)").c_str())},
                 {"NoExtends", objtest::ddfText("aFactory", "element propElement = null;\n"
                                                            "string propXMLFile = \"\";\n")}});
        addRecord("Factory", "F", 10, kVectorF3(10, 0, 0));
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    }
    aFactory& factory() { return *static_cast<aFactory*>(manager.getGameObject(kToken("F"))); }
    // Runs one-second frames near the factory; the frames (1-based) after
    // which the number of products changed, with the new number.
    std::vector<std::pair<int, int>> run(int frames)
    {
        std::vector<std::pair<int, int>> changes;
        int count = factory().getProducts().getCount();
        ktArray<kVectorF3> focus;
        focus.add(kVectorF3(10, 0, 0));
        for (int f = 1; f <= frames; ++f)
        {
            manager.update(1.0f, focus, nullptr);
            if (factory().getProducts().getCount() != count)
            {
                count = factory().getProducts().getCount();
                changes.emplace_back(f, count);
            }
        }
        return changes;
    }
};

TEST_F(FactoryTest, ProductsEveryProductionTimeUpToTheMaximumThenAfterALoss)
{
    EXPECT_EQ(factory().getProductionTimer(), 0.0f);
    EXPECT_EQ(run(15), (std::vector<std::pair<int, int>>{{5, 1}, {10, 2}}));
    EXPECT_LE(factory().getProductionTimer(), 0.0f);
    kGameObject* first = factory().getProducts()[0].get();
    EXPECT_EQ(first->getPosition(), kVectorF3(10, 0, 2));
    manager.destroyGameObject(*first);
    // The loss is seen at the start of the next frame, which already counts.
    EXPECT_EQ(run(6), (std::vector<std::pair<int, int>>{{1, 1}, {5, 2}}));
    EXPECT_EQ(factory().getProducts()[0].get()->getPosition(), kVectorF3(10, 0, 2));
}

TEST_F(FactoryTest, ProductsAppearAtTheTurnedProductionPoint)
{
    // Half a turn about y.
    factory().setRotation(kQuatF4(0.0f, 1.0f, 0.0f, 0.0f));
    run(5);
    ASSERT_EQ(factory().getProducts().getCount(), 1);
    const kVectorF3 at = factory().getProducts()[0].get()->getPosition();
    EXPECT_NEAR(at.x, 10.0f, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, -2.0f, 1e-5f);
}

TEST_F(FactoryTest, OnlyANonZeroExtendsAsksForACollisionBox)
{
    EXPECT_EQ(factory().getCollisionInstance(), nullptr);
    // This level has no world to make a box in.
    const struct
    {
        const char* ddf;
        const char* error;
    } cases[] = {{"Boxed", "Failed to create a Collision Element."},
                 {"Inside-out", "Unusable value of item: extends"},
                 {"NoExtends", "Could not get item: extends"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(manager.loadArchetype(kToken(c.ddf)), nullptr) << c.ddf;
        EXPECT_NE(std::string(manager.getLoadArchetypeError().c_str()).find(c.error), std::string::npos)
            << c.ddf << ": " << manager.getLoadArchetypeError().c_str();
    }
}
} // namespace
