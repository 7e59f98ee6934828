#include "aTOWSystem_TOWSupport.h"

OBJTEST_THING_ARCHETYPE(tContestantArchetype, towtest::tContestant)

namespace towtest
{
void TOWFixture::SetUp()
{
    PropFixture::SetUp();
    g_log.clear();
    registerFactory_tContestantArchetype();
    aTOWSystem::create(kString("aTOWSystem"), *kMemorySystem::get().getDefaultHeap());
    aTOWSystem::registerCreators();
}

void TOWFixture::TearDown()
{
    aTOWSystem::destroy();
    PropFixture::TearDown();
}

void TOWFixture::startContestants(const std::vector<std::pair<std::string, std::string>>& more)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"Contestant", objtest::ddfText("tContestant", "", "", "\"Player\"")},
        {"Thing", objtest::ddfText("kTestThing")}};
    files.insert(files.end(), more.begin(), more.end());
    setDDFs(files);
    addRecord("Contestant", "A", 2);
    addRecord("Contestant", "B", 3);
    addRecord("Thing", "X", 4);
}
} // namespace towtest
