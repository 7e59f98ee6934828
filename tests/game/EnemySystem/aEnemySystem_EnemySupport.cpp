// The enemy tests' shared types and fixture.
#include "aEnemySystem_EnemySupport.h"

// Writes the DDF and state file texts that enemy tests load, and places one enemy among two heroes
// and a plain attacker. SetUp() registers the factories first, then makeEnemy() merges the texts,
// adds the records, starts the level and only then looks up the objects. archetypeError() takes
// the shorter path of loading the type without placing anything. Both text builders start from a
// map of defaults, so an override with a known name replaces its entry and one with a new name
// adds to it.
TESSAN_DEFINE_TYPEINFO(tHeroDoubleArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tHeroDoubleArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_TYPEINFO(tPlainAttackerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tPlainAttackerArchetype, objtest::kTestThingArchetype)

namespace enemytest
{
// Joins two texts: the avatar's, with its own overrides applied, and the enemy items after it. An
// override goes to one side only, because an avatar item appended here as well would be declared
// twice.
std::string enemyDDF(const std::map<std::string, std::string>& replace, const char* typeName)
{
    std::map<std::string, std::string> items = {
        {"deathEffects", "string[] deathEffects = {};"},
        {"gimmicks", "string[] gimmicks = {};"},
        {"specialDeathEffect", "string specialDeathEffect = \"\";"},
        {"idleLoopingSoundCueName", "string idleLoopingSoundCueName = \"\";"},
        {"engagedLoopingSoundCueName", "string engagedLoopingSoundCueName = \"\";"},
        {"animationStyles", "string[] animationStyles = {};"},
        {"objectsToSpawnOnDeath", "string[] objectsToSpawnOnDeath = {};"},
        {"awarenessRadius", "float awarenessRadius = 5.0;"},
        {"driftSpeed", "float driftSpeed = 1.0;"},
        {"followsPathForwardsInitially", "bool followsPathForwardsInitially = true;"},
        {"startWaypoint", "int startWaypoint = 0;"},
        {"patrolPath", "string patrolPath = \"\";"},
        {"meleeAttackRadius", "float meleeAttackRadius = 2.0;"},
        {"chargeAttackRadius", "float chargeAttackRadius = 6.0;"},
        {"surpriseResetTime", "float surpriseResetTime = 1.0;"},
        {"projectileDeathAnimationName", "string projectileDeathAnimationName = \"ShotDie\";"},
        {"projectileName", "string projectileName = \"\";"},
        {"YZAutoAimArc", "float YZAutoAimArc = 90.0;"},
        {"attackEffectBone", "string attackEffectBone = \"\";"},
        {"attackEffectName", "string attackEffectName = \"\";"},
        {"difficultyRating", "float difficultyRating = 2.5;"},
        {"stunDamageType", "string[] stunDamageType = {\"Blunt\"};"},
        {"stunAmountOfDamage", "float stunAmountOfDamage = 20.0;"},
        {"stunDuration", "float stunDuration = 3.0;"},
        {"stunKnockbackMap", "string[] stunKnockbackMap = {\"0.5, SlamDeath, Slam\"};"},
        {"stunHitAnimation", "string stunHitAnimation = \"StunHit\";"},
        {"stunEffectName", "string stunEffectName = \"Spark\";"},
        {"stunEffectOffset", "vector stunEffectOffset = (0, 0, 2);"},
        {"specialDeathProjectile", "string specialDeathProjectile = \"\";"},
    };
    // The avatar's own items are replaced in the avatar's text.
    std::map<std::string, std::string> avatarItems;
    // The unchanged avatar text serves only as a list of the names the avatar declares.
    const std::string plain = avatartest::avatarDDF({}, typeName);
    for (const auto& [item, declaration] : replace)
    {
        // The leading space and the trailing " =" make the whole name match, so an item whose name
        // merely ends another item's name is not mistaken for it.
        if (plain.find(" " + item + " =") != std::string::npos)
            avatarItems[item] = declaration;
        else
            items[item] = declaration;
    }
    std::string text = avatartest::avatarDDF(avatarItems, typeName);
    // The lines come out sorted by item name, not in the order above. An empty declaration adds
    // just a line break, which leaves the item out.
    for (const auto& item : items)
        text += item.second + "\n";
    return text;
}

// An extra variable with a name already listed changes that variable's type instead of declaring
// it twice.
std::string enemyVariables(const std::map<std::string, std::string>& extra)
{
    std::map<std::string, std::string> variables = {
        {"closestPlayerInConstraints", "bool"},
        {"facing", "bool"},
        {"nextWaypointAvailable", "bool"},
        {"awarenessRadius", "float"},
        {"closestPlayerDistanceFromMe", "float"},
        {"targetDistanceFromMe", "float"},
        {"none", "string"},
        {"player", "string"},
        {"nextWaypoint", "string"},
        {"randomDirection", "string"},
        {"codeSetTarget", "string"},
        {"meleeAttackRadius", "float"},
        {"chargeAttackRadius", "float"},
        {"hasSurprized", "bool"},
        {"isSurpriseResetting", "bool"},
        {"isParrying", "bool"},
        {"isStunned", "bool"},
        {"specialDeathAnimationName", "string"},
    };
    for (const auto& [name, type] : extra)
        variables[name] = type;
    std::string text;
    for (const auto& [name, type] : variables)
        text += "<Variable name=\"" + name + "\" type=\"" + type + "\"/>";
    return text;
}

void EnemyFixture::SetUp()
{
    AvatarFixture::SetUp();
    // A DDF can only name a class whose archetype factory is registered, so a new enemy class
    // needs a line here before a test can build it.
    registerFactory_aNPCArchetype();
    registerFactory_aEnemyArchetype();
    registerFactory_aChasingEnemyArchetype();
    registerFactory_aErraticEnemyArchetype();
    registerFactory_aFlyingEnemyArchetype();
    registerFactory_aBigEnemyArchetype();
    registerFactory_aHybridEnemyArchetype();
    registerFactory_aLivingBombEnemyArchetype();
    registerFactory_aMeleePolicemanEnemyArchetype();
    registerFactory_aTutorialEnemyArchetype();
    registerFactory_aLognessArchetype();
    registerFactory_aBullArchetype();
    registerFactory_aGalaxiganEnemyArchetype();
    registerFactory_aGiantRobotLankyArchetype();
    registerFactory_aGiantRobotArchetype();
    registerFactory_aGiantRobotBodyPartArchetype();
    registerFactory_aRangedEnemyArchetype();
    registerFactory_aRangedGunWielderEnemyArchetype();
    registerFactory_tHeroDoubleArchetype();
    registerFactory_tPlainAttackerArchetype();
    // Covers the shared variables only. A fixture whose enemy writes more, such as BullTest, adds
    // its own state file after this.
    addStateFile(enemyVariables());
}

// Texts, records and start() must come in this order, since start() works from what was set before
// it. The object pointers are valid only after it.
aEnemy* EnemyFixture::makeEnemy(const std::string& ddf, const std::map<std::string, std::string>& types)
{
    // "Spark" is the default stun effect, and without its text the default enemy type would fail
    // on its prerequisites.
    std::map<std::string, std::string> ddfs = {{"Enemy", ddf},
                                               {"HeroType", objtest::ddfText("tHeroDouble")},
                                               {"PlainType", objtest::ddfText("tPlainAttacker")},
                                               {"Spark", objtest::ddfText("kTestThing")},
                                               {"GuardianShield", objtest::ddfText("kTestThing")},
                                               {"Thing", objtest::ddfText("kTestThing")}};
    // Entries of types win over the defaults above, even over "Enemy" itself.
    for (const auto& [name, text] : types)
        ddfs[name] = text;
    setDDFs(ddftest::tFiles(ddfs.begin(), ddfs.end()));
    addRecord("Enemy", "Enemy", ENEMY_ID);
    // The heroes and the plain attacker all stand 3 units from the enemy: inside the default
    // awareness radius of 5 and charge radius of 6, but outside the melee radius of 2.
    addRecord("HeroType", "HeroA", HERO_A_ID, kVectorF3(3.0f, 0.0f, 0.0f));
    addRecord("HeroType", "HeroB", HERO_B_ID, kVectorF3(-3.0f, 0.0f, 0.0f));
    addRecord("PlainType", "Plain", PLAIN_ID, kVectorF3(0.0f, 3.0f, 0.0f));
    // Objects are made only of loaded types: a placed shield far away loads
    // the guardian shield's.
    addRecord("GuardianShield", "PlacedShield", 9, kVectorF3(500.0f, 0.0f, 0.0f));
    start();
    // The enemy's class depends on the test's DDF, so its cast is checked. The static casts below
    // rely on "HeroType" and "PlainType" still naming the doubles, so a test that overrides those
    // texts must keep their classes.
    enemy = tessan_cast<aEnemy>(manager.getGameObject(kToken("Enemy")));
    heroA = static_cast<tHeroDouble*>(manager.getGameObject(kToken("HeroA")));
    heroB = static_cast<tHeroDouble*>(manager.getGameObject(kToken("HeroB")));
    plain = static_cast<tPlainAttacker*>(manager.getGameObject(kToken("Plain")));
    return enemy;
}

// No record is added, so the type is loaded by an explicit call. Only the types a default enemy
// may refer to are supplied, which leaves any other name unresolved.
std::string EnemyFixture::archetypeError(const std::string& ddf)
{
    setDDFs({{"Enemy", ddf},
             {"Spark", objtest::ddfText("kTestThing")},
             {"Thing", objtest::ddfText("kTestThing")}});
    start();
    kGameObjectArchetype* type = manager.loadArchetype(kToken("Enemy"));
    // EXPECT does not leave the function, so the error text is still returned when this check
    // fails.
    EXPECT_EQ(type, nullptr);
    return manager.getLoadArchetypeError().c_str();
}

// Reading empties the log, so each call covers only the events since the previous one, and a
// second call straight after gives an empty list.
tLines EnemyFixture::takeLevelEvents()
{
    tLines out;
    for (const auto& [name, args] : avatarLevel.levelEvents)
        out.push_back(avtest::message(name, args));
    avatarLevel.levelEvents.clear();
    return out;
}
} // namespace enemytest
