// The actor previewer: its menu, the actor list from the data definitions,
// its own small world, loading and playing actors, and the SOUND command.
#include "game/Previewer/aPreviewer_PreviewerState.h"

#include <cmath>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"

TESSAN_DEFINE_TYPEINFO(aPreviewerState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aPreviewerState, aXmlGameState)

namespace
{
const kToken APPS_CHOOSE("MENUSKIP");
// Heeded in the animation list, where it leads back to the actor list.
const kToken APPS_BACK("MENUBACK");
const char* const APPS_SOUND = "SOUND";
// Must equal the length of APPS_SOUND, as it bounds the prefix comparison.
constexpr std::size_t APPS_SOUND_LENGTH = 5;
// The cue starts at the seventh character: "SOUND" and one blank.
constexpr std::size_t APPS_CUE_START = 6;
constexpr float APPS_TITLE_X = 40.0f;
constexpr float APPS_TITLE_Y = 150.0f;
constexpr float APPS_LINE_X = 50.0f;
constexpr float APPS_LINE_Y = 170.0f;
constexpr float APPS_LINE_SPACING = 20.0f;
constexpr float APPS_WORLD_WIDTH = 1024.0f;
constexpr float APPS_FLOOR_RADIUS = 160.0f;
constexpr float APPS_CAMERA_FAR = 300.0f;
constexpr unsigned long APPS_CLEAR = 4;
constexpr unsigned long APPS_FLAGS = 12;
constexpr std::uint32_t APPS_RENDER_MASK = 2;

// A turn of angle radians about a unit axis.
kQuatF4 appsTurn(float x, float y, float z, float angle)
{
    // A quaternion holds half the angle. A quarter turn about y gives sine and cosine of 45
    // degrees, so about (0, 0.707, 0, 0.707). An axis that is not of unit length would give a
    // quaternion that is not normalised.
    const float s = std::sin(angle / 2.0f);
    return kQuatF4(x * s, y * s, z * s, std::cos(angle / 2.0f));
}

// Converts a pixel position into the text's own units; the text must not be null.
void appsPlace(kGuiText* text, float x, float y)
{
    text->m_x = x * kGuiFont::cFontPixelScaleX;
    text->m_y = y * kGuiFont::cFontPixelScaleY;
}
} // namespace

aPreviewerState::aPreviewerState()
{
    // The result is kept so that the destructor unregisters only a receiver that was really
    // registered.
    if (kConsoleSystem* console = kConsoleSystem::get())
        m_consoleRegistered = console->registerConsoleReceiver(this);
}

// Undoes the set-up from the outside in: console commands are cut off first, then the instance and
// the texts go, and the world is released last because the instance was created in it. It also
// cleans up after an initialise that stopped halfway, so members not yet created may still be null
// or empty here.
aPreviewerState::~aPreviewerState()
{
    if (m_consoleRegistered)
        if (kConsoleSystem* console = kConsoleSystem::get())
            console->unregisterConsoleReceiver(this);
    releaseInstance();
    kGuiSystem* gui = kGuiSystem::get();
    if (gui)
    {
        gui->destroyText(m_titleText);
        for (kGuiText* text : m_lineTexts)
            gui->destroyText(text);
    }
    m_titleText = nullptr;
    m_lineTexts.clear();
    if (m_world)
        if (kWorldSystem* worlds = kWorldSystem::get())
            worlds->releaseWorld(*m_world);
    m_world = nullptr;
}

void aPreviewerState::releaseInstance()
{
    if (!m_instance)
        return;
    // The listener goes first, so no animation tag reaches this object from an instance on its way
    // out. The instance is destroyed through a transaction and not deleted here; clearing the
    // pointer makes a second call harmless.
    m_instance->unregisterListener(*this);
    m_instance->submitDestroyTransaction();
    m_instance = nullptr;
}

bool aPreviewerState::initialise(const kXmlElement& element)
{
    // The steps stop at the first failure, and what was made by then is left to the destructor.
    // The menu can be filled only after this, since updateMenu needs both the texts and the actor
    // list.
    if (!aXmlGameState::initialise(element) || !createMenu() || !createActors() || !createWorld())
        return false;
    m_menuMode = MENU_ACTORS;
    updateMenu();
    return true;
}

bool aPreviewerState::createMenu()
{
    kGuiSystem* gui = kGuiSystem::get();
    if (!gui)
        return false;
    m_titleText = gui->createText();
    if (!m_titleText)
        return false;
    m_titleText->m_colour = kColour::RED;
    appsPlace(m_titleText, APPS_TITLE_X, APPS_TITLE_Y);
    for (std::int32_t i = 0; i < MENU_LINES; ++i)
    {
        kGuiText* line = gui->createText();
        if (!line)
            return false;
        // Stored before anything else is done with it, so the destructor destroys it even if a
        // later line cannot be created.
        m_lineTexts.add(line);
        appsPlace(line, APPS_LINE_X, APPS_LINE_Y + APPS_LINE_SPACING * static_cast<float>(i));
    }
    return true;
}

bool aPreviewerState::createActors()
{
    // A pak already read is kept; otherwise it is read now (the synchronous
    // request brings the file, the loaded test reads it).
    kDDFSystem* ddf = kDDFSystem::get();
    if (!ddf || (!ddf->isPakLoaded() && (!ddf->loadPak(true) || !ddf->isPakLoaded())))
        return false;
    readActors(*ddf);
    return true;
}

// Builds the actor list from the data definitions. A definition becomes an entry when it names an
// actor file; the others are passed over.
void aPreviewerState::readActors(kiDDFOwner& ddf)
{
    ktArray<kToken> names;
    ddf.getDDFNameList(names);
    const kToken actorFile("actorFileName");
    const kToken hover("hoverHeight");
    for (const kToken& name : names)
    {
        kString error;
        const kDDFRecord* record = ddf.loadDDFRecord(name, error, false);
        // A definition that cannot be loaded is skipped, so one bad record does not cost the rest
        // of the list. There is nothing to release in this case.
        if (!record)
            continue;
        const kDDFVariant* file = record->getVariant(actorFile);
        // The item must exist, be specified and hold a token before get may be called on it.
        if (file && !record->isItemUnspecified(actorFile) && file->CastFromBase<kToken>())
        {
            aActor actor;
            actor.name = kString(name.str());
            actor.path = kTokenPath(file->get<kToken>());
            const kDDFVariant* height = record->getVariant(hover);
            // The hover height is optional; without a specified float the actor keeps the default
            // of aActor.
            if (height && !record->isItemUnspecified(hover) && height->CastFromBase<float>())
                actor.hoverHeight = height->get<float>();
            m_actors.add(actor);
        }
        // Pairs with loadDDFRecord above and is reached for skipped definitions as well. The
        // variants belong to the record, so they must not be used past this point.
        ddf.releaseDDFRecord(*record);
    }
}

// Creates the previewer's world with a floor and a spot light. Only the world itself is required:
// if the visual or light system is missing, the scene lacks that part and the method still
// succeeds.
bool aPreviewerState::createWorld()
{
    kWorldSystem* worlds = kWorldSystem::get();
    m_world = worlds ? worlds->createWorld(kViewerSetup(), APPS_WORLD_WIDTH, kTokenPath()) : nullptr;
    if (!m_world)
        return false;

    kVisualSystem* visualSystem = kVisualSystem::get();
    auto* visuals = visualSystem ? m_world->getWorldComponentAs<kVisualComponent>(*visualSystem) : nullptr;
    if (visuals)
    {
        const float h = FLOOR_HALF_SIZE;
        ktArray<kVectorF3> vertices;
        // The corners are numbered 0 back left, 1 back right, 2 front left and 3 front right, with
        // y pointing to the back. The triangles 2-1-0 and 2-3-1 share the diagonal from 1 to 2 and
        // both run counter-clockwise seen from above, so a change to one must keep the winding of
        // the other.
        vertices.add(kVectorF3(-h, h, 0.0f));
        vertices.add(kVectorF3(h, h, 0.0f));
        vertices.add(kVectorF3(-h, -h, 0.0f));
        vertices.add(kVectorF3(h, -h, 0.0f));
        ktArray<kTriangleI3> triangles;
        kTriangleI3 t;
        t.index1 = 2;
        t.index2 = 1;
        t.index3 = 0;
        triangles.add(t);
        t.index1 = 2;
        t.index2 = 3;
        t.index3 = 1;
        triangles.add(t);
        kGeometrySetup setup(vertices, triangles);
        setup.m_radius = APPS_FLOOR_RADIUS;
        setup.m_twoSided = true;
        if (kGeometryElement* floor = visuals->loadGeometryElement(setup))
            if (kInstance* instance = floor->createInstance(kTransform()))
                instance->submitActivationTransaction();
    }

    kLightSystem* lightSystem = kLightSystem::get();
    // Kept in a member because render updates the lights through it in each frame; it stays null
    // without a light system.
    m_lightComponent = lightSystem ? m_world->getWorldComponentAs<kLightComponent>(*lightSystem) : nullptr;
    if (m_lightComponent)
    {
        kLight light;
        light.m_type = kLight::LIGHT_SPOT;
        light.m_radius = 100.0f;
        light.m_strength = 1.0f;
        light.m_spotAngle = 30.0f;
        light.m_ambient = kColour(0.15f, 0.15f, 0.15f, 1.0f);
        light.m_diffuse = kColour::WHITE;
        if (kLightElement* element = m_lightComponent->loadElement(light, true, LIGHT_UPDATE_STATIC))
        {
            // Half of pi, so the light is turned 90 degrees about y and 45 about z. The two turns
            // do not commute; swapping the factors would aim the light elsewhere.
            const float quarter = 1.5707964f;
            const kTransform place(kVectorF3(0.0f, -30.0f, 30.0f), 1.0f,
                                   appsTurn(0.0f, 1.0f, 0.0f, quarter) *
                                       appsTurn(0.0f, 0.0f, 1.0f, quarter / 2.0f));
            if (kInstance* instance = element->createInstance(place))
                instance->submitActivationTransaction();
        }
    }
    // Comes after the activations above, so the floor and the light have been submitted by the
    // time of the flush.
    m_world->flushSceneDatabase();
    return true;
}

// --- Commands ------------------------------------------------------------------

bool aPreviewerState::soundCue(const kString& line, kString& cue)
{
    const char* text = line.c_str();
    const std::size_t length = std::strlen(text);
    // The comparison is case-sensitive and covers the first five characters.
    if (length < APPS_SOUND_LENGTH || std::strncmp(text, APPS_SOUND, APPS_SOUND_LENGTH) != 0)
        return false;
    // A line shorter than "SOUND x" names no cue.
    if (length <= APPS_CUE_START)
        return false;
    // The character after the word is skipped: "SOUND boom" gives "boom", while "SOUND " with its
    // 6 characters was turned away above.
    cue = kString(text + APPS_CUE_START);
    return true;
}

// Handles a line from the console and, through onAnimationTag, one from a playing animation. Lines
// other than a SOUND command are ignored without a message.
void aPreviewerState::onCommand(const kString& text)
{
    kString cue;
    if (!soundCue(text, cue))
        return;
    // The console line and the sound do not depend on each other: either still happens when the
    // other system is missing.
    if (kConsoleSystem* console = kConsoleSystem::get())
    {
        kString line;
        line.printf("Playing cue [%s]...", cue.c_str());
        console->addLine(line, kColour::WHITE);
    }
    if (kSoundSystem* sound = kSoundSystem::get())
        sound->playSound(kToken(cue.c_str()));
}

void aPreviewerState::onAnimationTag(const kToken&, const kToken& value, float)
{
    // The tag's value is treated as a command line, so an animation with the value "SOUND step"
    // plays the cue "step" at that point.
    onCommand(kString(value.str() ? value.str() : ""));
}

// --- The menu ------------------------------------------------------------------

float aPreviewerState::actorScale(float radius)
{
    // Brings actors of different sizes to the same size on screen: radius times scale equals
    // SHOWN_RADIUS. A radius of zero or less would divide by zero or mirror the actor, so it keeps
    // scale 1.
    return radius > 0.0f ? SHOWN_RADIUS / radius : 1.0f;
}

// Returns the new first entry so that the selection stays in view, moving the window as little as
// possible. If the menu had 10 lines and began at entry 0, selecting entry 10 would give 10 - 10 +
// 1 = 1.
std::int32_t aPreviewerState::scrollWindow(std::int32_t selected, std::int32_t first)
{
    if (selected < first)
        return selected;
    if (selected >= first + MENU_LINES)
        return selected - MENU_LINES + 1;
    return first;
}

void aPreviewerState::moveSelection(std::int32_t step)
{
    const bool actors = m_menuMode == MENU_ACTORS;
    // References to the members of the list on show, so the assignments below change the actor or
    // the animation selection directly.
    std::int32_t& selected = actors ? m_selectedActor : m_selectedAnimation;
    std::int32_t& first = actors ? m_firstActorShown : m_firstAnimationShown;
    const std::int32_t count = actors ? m_actors.getCount() : m_animationNames.getCount();
    std::int32_t wanted = selected + step;
    // The upper limit is applied before the lower one. In an empty list count - 1 is -1, and the
    // second test lifts that to 0; the other way round the selection would end at -1.
    if (wanted > count - 1)
        wanted = count - 1;
    if (wanted < 0)
        wanted = 0;
    // At either end of the list nothing moves, so the texts are not rebuilt.
    if (wanted == selected)
        return;
    selected = wanted;
    first = scrollWindow(selected, first);
    updateMenu();
}

// Rewrites the title and lines from the current mode and selection; callers run it after changing
// either. While an actor is loading, neither list is current, so the title keeps its text and the
// lines are hidden.
void aPreviewerState::updateMenu()
{
    const bool actors = m_menuMode == MENU_ACTORS;
    const bool animations = m_menuMode == MENU_ANIMATIONS;
    if (m_titleText)
    {
        if (actors)
            m_titleText->m_text = kString("Actors");
        else if (animations && m_selectedActor < m_actors.getCount())
            m_titleText->m_text = m_actors[m_selectedActor].name;
        m_titleText->update();
    }
    const std::int32_t count = actors ? m_actors.getCount() : animations ? m_animationNames.getCount() : 0;
    const std::int32_t first = actors ? m_firstActorShown : m_firstAnimationShown;
    const std::int32_t selected = actors ? m_selectedActor : m_selectedAnimation;
    for (std::int32_t i = 0; i < m_lineTexts.getCount(); ++i)
    {
        kGuiText* line = m_lineTexts[i];
        const std::int32_t entry = first + i;
        line->m_visible = entry < count;
        if (line->m_visible)
        {
            line->m_text = actors ? m_actors[entry].name : kString(m_animationNames[entry].str());
            line->m_colour = entry == selected ? kColour::BLUE : kColour::WHITE;
        }
        line->update();
    }
}

bool aPreviewerState::isTriggered(const kToken& action) const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    return controllers && controllers->isInputTriggered(action);
}

void aPreviewerState::updateMenuInput()
{
    // Input is ignored while an actor loads, so the selection cannot move away from the actor
    // being waited for.
    if (m_menuMode != MENU_ACTORS && m_menuMode != MENU_ANIMATIONS)
        return;
    // Stick and pad are joined into one test, so using both in the same frame moves one step, not
    // two.
    if (isTriggered(aMenuInputTokens::INPUT_UP_STICK) || isTriggered(aMenuInputTokens::INPUT_UP_PAD))
        moveSelection(-1);
    if (isTriggered(aMenuInputTokens::INPUT_DOWN_STICK) || isTriggered(aMenuInputTokens::INPUT_DOWN_PAD))
        moveSelection(1);
    // Choosing takes precedence when both actions are triggered in one frame.
    if (isTriggered(APPS_CHOOSE))
    {
        if (m_menuMode == MENU_ACTORS)
            useActor();
        else
            playSelectedAnimation();
    }
    else if (m_menuMode == MENU_ANIMATIONS && isTriggered(APPS_BACK))
    {
        // This changes the list and nothing else: the actor stays in the world and is replaced
        // when another one is chosen.
        m_menuMode = MENU_ACTORS;
        updateMenu();
    }
}

// Puts the selected actor into the world in place of the one before. The template is read at once
// for the animation names and the radius, while the instance becomes active later; updateLoading
// waits for that and then opens the animation list.
void aPreviewerState::useActor()
{
    m_animationNames.clear();
    m_selectedAnimation = 0;
    m_firstAnimationShown = 0;
    if (m_selectedActor < 0 || m_selectedActor >= m_actors.getCount() || !m_world)
        return;
    // A reference, because the element loaded below is stored in the list entry and found there
    // the next time this actor is chosen.
    aActor& actor = m_actors[m_selectedActor];
    kAnimationTemplate actorTemplate(actor.path);
    if (!actorTemplate.loadSynchronously())
    {
        m_menuMode = MENU_ACTORS;
        return;
    }
    actorTemplate.getAnimationNames(m_animationNames);
    const float scale = actorScale(actorTemplate.getRadius());
    // An element from an earlier choice is reused. After a failed request the pointer is still
    // null, so choosing the actor again makes a new attempt.
    if (!actor.element)
    {
        kAnimationSystem* system = kAnimationSystem::get();
        auto* animations = system ? m_world->getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
        actor.element = animations ? animations->loadActorElement(actor.path) : nullptr;
        if (!actor.element)
        {
            m_menuMode = MENU_ACTORS;
            return;
        }
    }
    // The old instance goes only once the new element exists, so a failure above leaves the
    // previous actor standing.
    releaseInstance();
    // The hover height is scaled like the actor: a height of 2 at scale 0.5 places it at z = 1.
    const kTransform place(kVectorF3(0.0f, 0.0f, actor.hoverHeight * scale), scale, kQuatF4());
    // The cast relies on the element coming from the animation component, whose instances are
    // animation instances.
    m_instance = static_cast<kAnimationInstance*>(actor.element->createInstance(place));
    if (!m_instance)
    {
        m_menuMode = MENU_ACTORS;
        return;
    }
    m_instance->submitPropertyChangeTransaction(kInstance::PROPERTY_CHARACTER, true);
    m_instance->submitActivationTransaction();
    // From here on the animation's tags arrive in onAnimationTag; releaseInstance takes the
    // registration back.
    m_instance->registerListener(*this);
    m_menuMode = MENU_LOADING;
    updateMenu();
}

void aPreviewerState::playSelectedAnimation()
{
    // Also covers an actor without animations, where index 0 is already past the end of the empty
    // list.
    if (!m_instance || m_selectedAnimation < 0 || m_selectedAnimation >= m_animationNames.getCount())
        return;
    kAnimationParams params;
    params.m_loop = true;
    m_instance->playAnimation(m_animationNames[m_selectedAnimation], params);
}

// Polled once per tick while an actor loads. It ends in the animation list when the instance
// becomes active, or back in the actor list on failure.
void aPreviewerState::updateLoading()
{
    if (m_menuMode != MENU_LOADING)
        return;
    const aActor* actor = m_selectedActor < m_actors.getCount() ? &m_actors[m_selectedActor] : nullptr;
    if (m_instance && m_instance->isActive())
    {
        m_selectedAnimation = 0;
        // The first animation starts unasked, matching the entry that updateMenu highlights.
        playSelectedAnimation();
        m_menuMode = MENU_ANIMATIONS;
        updateMenu();
    }
    else if (!actor || !actor->element || actor->element->hasState(kElement::LOAD_FAILED))
    {
        // Reached when the actor has no element or its load failed. While loading is still under
        // way neither branch runs, and the next tick tests again.
        m_menuMode = MENU_ACTORS;
        updateMenu();
    }
}

// --- The frame -----------------------------------------------------------------

void aPreviewerState::tick(float seconds, aGameEngine&)
{
    if (m_world)
        m_world->tick(seconds);
    // Input is handled before the loading test, so an actor chosen in this tick is checked for the
    // first time in the same tick.
    updateMenuInput();
    updateLoading();
}

void aPreviewerState::render(const aGameEngine&)
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer || !m_world)
        return;
    kCameraParams camera;
    camera.m_far = APPS_CAMERA_FAR;
    // The camera stands about 59 units from the point it looks at, well within the far distance of
    // 300, with z as the up direction.
    camera.lookAtWorldPoint(kVectorF3(-20.0f, -35.0f, 25.0f), kVectorF3(0.0f, 15.0f, 0.0f),
                            kVectorF3(0.0f, 0.0f, 1.0f));
    if (m_lightComponent)
    {
        m_lightComponent->update(camera);
        // The body is empty because the call itself does the work; it repeats until no face is
        // left, before the main render starts.
        while (m_lightComponent->updateNextFace())
        {
        }
    }
    renderer->startRender(camera, APPS_CLEAR, APPS_FLAGS);
    m_world->render(APPS_RENDER_MASK);
    renderer->endRender();
    renderer->renderBloomed(kBloomParams());
    // Drawn after the bloom step, so the menu text lies on top of the finished scene.
    renderGuiPass();
}
