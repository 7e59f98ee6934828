// The game-object classes that levels name (archetypes, the object script
// base and the game cameras), registered once at start-up from the
// application's registerClasses, after the engine's and the framework's
// registrations and before the front end's states.
#include "game/GameEngine/aGameEngine_RegisterObjectClasses.h"

// The single list that both expansions below work from. X is a parameter: whoever expands the list
// passes the name of a one-argument macro, which is then applied to the entries from top to
// bottom. Adding a class takes one new X(...) entry and no other edit in this file. An entry must
// be the bare class name, without namespace or quotes, because it is pasted into a function name
// and has to match that function letter for letter. Lines are joined before comments are removed,
// so a // comment inside the list would swallow the entries after it.
#define QUORV_OBJECT_CLASSES(X)                                                                              \
    X(aBFGRukoArchetype)                                                                                     \
    X(aRukoArchetype)                                                                                        \
    X(aPlimmArchetype)                                                                                       \
    X(aKestrumArchetype)                                                                                     \
    X(aVorlanArchetype)                                                                                      \
    X(aGrixArchetype)                                                                                        \
    X(aPCHulvakArchetype)                                                                                    \
    X(aTutorialRukoArchetype)                                                                                \
    X(aTutorialEnemyArchetype)                                                                               \
    X(aDeathmatchRukoArchetype)                                                                              \
    X(aDeathmatchPlimmArchetype)                                                                             \
    X(aDeathmatchKestrumArchetype)                                                                           \
    X(aDeathmatchVorlanArchetype)                                                                            \
    X(aDeathmatchGrixArchetype)                                                                              \
    X(aEnemyArchetype)                                                                                       \
    X(aErraticEnemyArchetype)                                                                                \
    X(aLivingBombEnemyArchetype)                                                                             \
    X(aHybridEnemyArchetype)                                                                                 \
    X(aFlyingEnemyArchetype)                                                                                 \
    X(aMeleePolicemanEnemyArchetype)                                                                         \
    X(aChasingEnemyArchetype)                                                                                \
    X(aGalaxiganEnemyArchetype)                                                                              \
    X(aRangedEnemyArchetype)                                                                                 \
    X(aRangedGunWielderEnemyArchetype)                                                                       \
    X(aBigEnemyArchetype)                                                                                    \
    X(aHeroBaseArchetype)                                                                                    \
    X(aStandardHeroArchetype)                                                                                \
    X(aOgreHeroArchetype)                                                                                    \
    X(aNPCArchetype)                                                                                         \
    X(aPlayerArchetype)                                                                                      \
    X(aScooterArchetype)                                                                                     \
    X(aSpeederArchetype)                                                                                     \
    X(aLognessArchetype)                                                                                     \
    X(aBullArchetype)                                                                                        \
    X(aGiantRobotBodyPartArchetype)                                                                          \
    X(aGiantRobotArchetype)                                                                                  \
    X(aGiantRobotLankyArchetype)                                                                             \
    X(aCameraZoneArchetype)                                                                                  \
    X(aCameraZone_FixedArchetype)                                                                            \
    X(aCameraZone_RailArchetype)                                                                             \
    X(aCheckpointArchetype)                                                                                  \
    X(aCheckpointZoneArchetype)                                                                              \
    X(aPickupArchetype)                                                                                      \
    X(aPickupBouncyArchetype)                                                                                \
    X(aRangedWeaponPickupArchetype)                                                                          \
    X(aMovingPlatformArchetype)                                                                              \
    X(aHudBarArchetype)                                                                                      \
    X(aHudBarBossArchetype)                                                                                  \
    X(aHudBarHealthArchetype)                                                                                \
    X(aHudBarPowerArchetype)                                                                                 \
    X(aHudBaseArchetype)                                                                                     \
    X(aHudFadeArchetype)                                                                                     \
    X(aHudIconArchetype)                                                                                     \
    X(aHudLayoutArchetype)                                                                                   \
    X(aHudNifArchetype)                                                                                      \
    X(aHudRadarArchetype)                                                                                    \
    X(aHudReticuleArchetype)                                                                                 \
    X(aUiFaceWorldObjectAttachArchetype)                                                                     \
    X(aUiFaceWorldObjectBaseArchetype)                                                                       \
    X(aUiFaceWorldObjectCharactersArchetype)                                                                 \
    X(aUiFaceWorldObjectStateArchetype)                                                                      \
    X(aUiFaceWorldObjectTextArchetype)                                                                       \
    X(aUiFaceWorldObjectVarArchetype)                                                                        \
    X(aClothArchetype)                                                                                       \
    X(aProjectileArchetype)                                                                                  \
    X(aAnimDrivenProjectileArchetype)                                                                        \
    X(aEffectArchetype)                                                                                      \
    X(aPropArchetype)                                                                                        \
    X(aItemActivatedPropArchetype)                                                                           \
    X(aTugOfWarPropArchetype)                                                                                \
    X(aInfoSignArchetype)                                                                                    \
    X(aDamageZoneArchetype)                                                                                  \
    X(aAttachmentArchetype)                                                                                  \
    X(aTutorialAttachmentArchetype)                                                                          \
    X(aTurretArchetype)                                                                                      \
    X(aTriggerZoneArchetype)                                                                                 \
    X(aDialogZoneArchetype)                                                                                  \
    X(aTriggerZone_LevelCompleteArchetype)                                                                   \
    X(aJumpZoneArchetype)                                                                                    \
    X(aDamageEffectArchetype)                                                                                \
    X(aSpawnPointArchetype)                                                                                  \
    X(aSoundEmitterArchetype)                                                                                \
    X(aFactoryArchetype)                                                                                     \
    X(aGameObjectScript)                                                                                     \
    X(aTimerArchetype)                                                                                       \
    X(aScriptedSequenceArchetype)                                                                            \
    X(aCameraScriptedArchetype)                                                                              \
    X(aCameraFallingDeathArchetype)                                                                          \
    X(aPathArchetype)                                                                                        \
    X(aPhysicalConstraintArchetype)                                                                          \
    X(aInstanceGroupArchetype)                                                                               \
    X(aThrowablePropSmallArchetype)                                                                          \
    X(aThrowablePropLargeArchetype)                                                                          \
    X(aTNTArchetype)                                                                                         \
    X(aVendingMachineArchetype)                                                                              \
    X(aiGameCamera)                                                                                          \
    X(aOrbitalCamera)                                                                                        \
    X(aVehiclelCamera)                                                                                       \
    X(aStrafeCamera)

// Turns an entry into a declaration: ## joins the fixed prefix to the class name, so
// aPlimmArchetype gives void registerFactory_aPlimmArchetype(); and no class type has to be known
// here. The macro carries its own semicolon because the list puts nothing but white space between
// entries. The compiler cannot tell whether such a function is defined: an entry whose function is
// missing, takes parameters or sits in a namespace still compiles, and fails only at link time
// with an unresolved symbol.
#define QUORV_DECLARE_REGISTER(CLASS) void registerFactory_##CLASS();
// Expanded at file scope, ahead of the function that makes the calls, so the names are declared in
// the global namespace with external linkage and can be defined in other source files. Nothing
// runs here. A repeated entry would pass unnoticed at this point, since C++ lets a function be
// declared more than once, but the second expansion would then call that function twice. Keep each
// class in the list once.
QUORV_OBJECT_CLASSES(QUORV_DECLARE_REGISTER)

void registerQuorvObjectClasses()
{
// Turns the same entry into a call, so aPlimmArchetype now gives
// registerFactory_aPlimmArchetype(); as a statement. The call by name also gives the linker a
// direct reference to the function, so the object file that defines it is pulled in even from a
// static library where nothing else refers to it. Defining the macro inside the body does not
// confine it there: a macro stays defined to the end of the source file, so it needs a name
// different from the declaring macro's.
#define QUORV_CALL_REGISTER(CLASS) registerFactory_##CLASS();
    // Expands into one plain call after another in list order: aBFGRukoArchetype first,
    // aRukoArchetype second, and so on down to aStrafeCamera, so moving an entry moves its
    // registration. The functions return nothing, which leaves no result to test between calls.
    // There is no guard against a second run either: calling registerQuorvObjectClasses again
    // would call each function again. Because declarations and calls come from one list, a class
    // cannot be declared here and then left uncalled.
    QUORV_OBJECT_CLASSES(QUORV_CALL_REGISTER)
}
