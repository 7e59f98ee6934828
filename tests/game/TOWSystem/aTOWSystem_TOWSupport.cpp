/*
 * Builds the world the tug-of-war tests run in and the text of a tug-of-war prop type. SetUp
 * brings up the tug-of-war system on top of the prop fixture, startContestants then supplies the
 * types and records, and TearDown undoes the layers in reverse.
 */
#include "aTOWSystem_TOWSupport.h"

OBJTEST_THING_ARCHETYPE(tContestantArchetype, towtest::tContestant)

namespace towtest
{
namespace
{
// Equal press deltas make a press worth 0.5 at any struggle value. From 0.5, a press on the first
// 1/60 s tick leaves about 0.017, not yet below 0, so winning takes a second press.
const char* const TOW_ITEMS[] = {"string[] participantBones = {\"b1\", \"b2\"};",
                                 "string challengeStyle = \"standard\";",
                                 "string towInputMechanic = \"Button\";",
                                 "string[] towInputs = {\"P\"};",
                                 "float towTransformDuration = 0.0;",
                                 "float towDuration = 1.0;",
                                 "float towStartTime = 0.5;",
                                 "bool towNeverFail = false;",
                                 "float towMinKeypressDelta = 0.5;",
                                 "float towMaxKeypressDelta = 0.5;",
                                 "string towStartAnimTrigger = \"\";",
                                 "string towStartAnimParticipant = \"\";",
                                 "string towAnimTrigger = \"\";",
                                 "string towAnimParticipant = \"\";",
                                 "string towFailAnimTrigger = \"\";",
                                 "string towFailAnimParticipant = \"\";",
                                 "string towSucceedAnimTrigger = \"\";",
                                 "string towSucceedAnimParticipant = \"\";",
                                 "float towTimeLimit = 1.0;",
                                 "bool towParticipantSucceedsOnTimeout = false;",
                                 "string triggerMethod = \"action\";",
                                 "float triggerSphereRadius = 1.0;",
                                 "string[] triggerSphereMask = {\"Player\"};",
                                 "vector triggerSphereOffset = (2, 0, 0);"};
} // namespace

std::string towPropDDF(const std::map<std::string, std::string>& replace)
{
    std::string text = proptest::propDDF(replace, "aTugOfWarProp");
    // One declaration at a time, with the same map propDDF got, so a single map can change both
    // prop and contest items.
    for (const char* d : TOW_ITEMS)
        text += avatartest::declarationWith(d, replace);
    return text;
}

void TOWFixture::SetUp()
{
    PropFixture::SetUp();
    // The log is one global shared by all tests, so lines left by an earlier test would break
    // exact log comparisons.
    g_log.clear();
    registerFactory_tContestantArchetype();
    aTOWSystem::create(kString("aTOWSystem"), *kMemorySystem::get().getDefaultHeap());
    aTOWSystem::registerCreators();
}

void TOWFixture::TearDown()
{
    // Goes before the base fixture, which was set up first.
    aTOWSystem::destroy();
    PropFixture::TearDown();
}

void TOWFixture::startContestants(const std::vector<std::pair<std::string, std::string>>& more)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"Contestant", objtest::ddfText("tContestant", "", "", "\"Player\"")},
        {"Thing", objtest::ddfText("kTestThing")}};
    // Extra files join the list before the single setDDFs call, ahead of the records.
    files.insert(files.end(), more.begin(), more.end());
    setDDFs(files);
    addRecord("Contestant", "A", 2);
    addRecord("Contestant", "B", 3);
    addRecord("Thing", "X", 4);
}
} // namespace towtest
