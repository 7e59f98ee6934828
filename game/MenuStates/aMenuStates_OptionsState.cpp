/*
 * Moves the settings between the shared aMenuOptions and the properties of the options user
 * interface, and turns one player's controller input into interface events. onGetOptions copies
 * options out to the properties and onSetOptions copies them back; both are registered as actions,
 * and onUpdate also calls them itself for the back and reset inputs. m_ownerPort decides whose
 * input counts and whose invert settings are edited. A changed voice level plays a sample clip,
 * whose stream handle is kept between calls so that further changes can adjust it.
 */
#include "game/MenuStates/aMenuStates_OptionsState.h"

#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aOptionsState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aOptionsState, aBaseUiFaceState)

namespace
{
const kToken SET_OPTIONS_EVENT("onSetOptions");
const kToken GET_OPTIONS_EVENT("onGetOptions");
// The class and property names must match the user interface's own spelling, including case: MUSIC
// is in capitals while friendlyFire is not.
const kToken OPTIONSCONTRACT_CLASS("OptionsContract");
const kToken FRIENDLY_FIRE_OPTION("friendlyFire");
const kToken MUSIC_OPTION("MUSIC");
const kToken EFFECTS_OPTION("EFFECTS");
const kToken VOICE_OPTION("VOICE");
const kToken SPLIT_SCREEN_OPTION("verticalSplitScreen");
const kToken INVERTX_OPTION("invertX");
const kToken INVERTY_OPTION("invertY");
const kToken SUBTITLE_OPTION("subtitle");
const kToken PLAYER_NAME("playerName");
const kToken ON_UP("onUp");
const kToken ON_DOWN("onDown");
const kToken ON_RIGHT("onRight");
const kToken ON_LEFT("onLeft");
const kToken ON_SELECT("onSelect");
// The sound system's state of a stream that has finished or never was.
constexpr std::int32_t STREAM_ENDED = 3;

} // namespace

// Dropping the handle does not stop the stream, so it is stopped here; otherwise a sample clip
// could play on after the screen has gone.
aOptionsState::~aOptionsState()
{
    stopVoiceStream();
}

void aOptionsState::onInitialise()
{
    aiMenuServices* services = getMenuService();
    // A port set before initialisation wins; -1 means none was set, and the services are then
    // asked for it.
    if (m_ownerPort == -1 && services)
        m_ownerPort = services->getOptionStatePortNumber();
    // With no port and no services there is no owner to find, so the actions stay unregistered.
    if (m_ownerPort == -1 && !services)
        return;
    registerAction(SET_OPTIONS_EVENT, &aOptionsState::onSetOptions);
    registerAction(GET_OPTIONS_EVENT, &aOptionsState::onGetOptions);
    m_inputEnabled = false;
}

void aOptionsState::setVoiceClipPaths(const ktArray<kTokenPath>& clips)
{
    m_voiceClipPaths = clips;
    // Starts on the last clip because startVoiceStream advances before it plays: with 3 clips the
    // index is 2, and (2 + 1) % 3 gives clip 0 first. An empty list gives -1, which
    // startVoiceStream refuses.
    m_voiceClipIndex = clips.getCount() - 1;
}

void aOptionsState::setOwningPlayer()
{
    kString name;
    // Ports count from 0 but players are shown from 1, so port 0 becomes "1".
    name.printf("%d", static_cast<int>(m_ownerPort + 1));
    setProperty(OPTIONSCONTRACT_CLASS, PLAYER_NAME, name);
}

void aOptionsState::onGetOptions(aGameEngine&, const tMenuEvent&)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    const aMenuOptions& options = services->getMenuOptions();
    setOwningPlayer();
    const std::int32_t port = static_cast<std::int32_t>(m_ownerPort);
    // Preset to false so that the properties get a defined value even if a getter writes nothing.
    bool invertX = false, invertY = false;
    options.getPerPlayerInvertX(port, invertX);
    options.getPerPlayerInvertY(port, invertY);
    const aDialogSystem* dialog = aDialogSystem::get();
    setProperty(OPTIONSCONTRACT_CLASS, FRIENDLY_FIRE_OPTION, options.m_friendlyFire);
    setProperty(OPTIONSCONTRACT_CLASS, SPLIT_SCREEN_OPTION, options.m_verticalSplitScreen);
    // Levels cross as long because onSetOptions reads them back into a long.
    setProperty(OPTIONSCONTRACT_CLASS, MUSIC_OPTION, static_cast<long>(options.getMusicLevel()));
    setProperty(OPTIONSCONTRACT_CLASS, EFFECTS_OPTION, static_cast<long>(options.getEffectsLevel()));
    setProperty(OPTIONSCONTRACT_CLASS, VOICE_OPTION, static_cast<long>(options.getVoiceLevel()));
    setProperty(OPTIONSCONTRACT_CLASS, INVERTX_OPTION, invertX);
    setProperty(OPTIONSCONTRACT_CLASS, INVERTY_OPTION, invertY);
    // Subtitles belong to the dialog system, not to aMenuOptions; without a dialog system they
    // show as off.
    setProperty(OPTIONSCONTRACT_CLASS, SUBTITLE_OPTION, dialog && dialog->getSubtitles());
}

void aOptionsState::onSetOptions(aGameEngine&, const tMenuEvent&)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    aMenuOptions& options = services->getMenuOptions();
    // Taken before the options are overwritten, since the old levels are needed below to tell a
    // real change from a rewrite of the same value.
    const long effectsBefore = options.getEffectsLevel();
    const long voiceBefore = options.getVoiceLevel();
    bool flag = false;
    long level = 0;
    // Each option is written only when its property can be read, so a missing property leaves the
    // current setting alone.
    if (getProperty(OPTIONSCONTRACT_CLASS, FRIENDLY_FIRE_OPTION, flag))
        options.m_friendlyFire = flag;
    if (getProperty(OPTIONSCONTRACT_CLASS, SPLIT_SCREEN_OPTION, flag))
        options.m_verticalSplitScreen = flag;
    if (getProperty(OPTIONSCONTRACT_CLASS, MUSIC_OPTION, level))
        options.setMusicLevel(static_cast<std::int32_t>(level));
    if (getProperty(OPTIONSCONTRACT_CLASS, EFFECTS_OPTION, level))
    {
        options.setEffectsLevel(static_cast<std::int32_t>(level));
        // The level is stored first, so the cue can play at the new loudness. Going from 5 to 6
        // sounds it; 5 again stays silent, so changing another option makes no noise.
        if (level != effectsBefore)
            services->playSoundEffect(aMenuInputTokens::SOUND_TOGGLE);
    }
    if (getProperty(OPTIONSCONTRACT_CLASS, VOICE_OPTION, level))
    {
        options.setVoiceLevel(static_cast<std::int32_t>(level));
        if (level != voiceBefore)
            startVoiceStream(level);
    }
    // The invert settings are stored per port, so one player's edit leaves the others' settings
    // alone.
    const std::int32_t port = static_cast<std::int32_t>(m_ownerPort);
    if (getProperty(OPTIONSCONTRACT_CLASS, INVERTX_OPTION, flag))
        options.setPerPlayerInvertX(port, flag);
    if (getProperty(OPTIONSCONTRACT_CLASS, INVERTY_OPTION, flag))
        options.setPerPlayerInvertY(port, flag);
    if (getProperty(OPTIONSCONTRACT_CLASS, SUBTITLE_OPTION, flag))
        if (aDialogSystem* dialog = aDialogSystem::get())
            dialog->setSubtitles(flag);
    services->updateMenuMusic();
}

bool aOptionsState::ownerTriggered(const kToken& action, const kToken* alternative) const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    std::int32_t port = -1;
    if (!controllers)
        return false;
    // When the main input has fired, its port settles the answer and the alternative is not
    // consulted.
    if (controllers->isInputTriggered(action, port))
        return port == m_ownerPort;
    return alternative && controllers->isInputTriggered(*alternative, port) && port == m_ownerPort;
}

void aOptionsState::onUpdate(float, aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    const struct
    {
        const kToken& pad;
        const kToken& stick;
        const kToken& event;
    } directions[] = {
        {aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK, ON_UP},
        {aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK, ON_DOWN},
        {aMenuInputTokens::INPUT_RIGHT_PAD, aMenuInputTokens::INPUT_RIGHT_STICK, ON_RIGHT},
        {aMenuInputTokens::INPUT_LEFT_PAD, aMenuInputTokens::INPUT_LEFT_STICK, ON_LEFT},
    };
    // Pad and stick share one test, so using both gives one event per frame. The directions are
    // tested separately, so up and right can both fire in the same frame.
    for (const auto& d : directions)
        if (ownerTriggered(d.pad, &d.stick))
            fireEvent(d.event, UICONTRACT_CLASS);
    // Both handlers ignore their event argument, so an empty one will do for direct calls.
    const tMenuEvent none;
    if (ownerTriggered(aMenuInputTokens::INPUT_BACK))
    {
        // The properties are saved before the pop, while the screen is still in place. The
        // function goes on using this object after popState, so that call must not destroy it at
        // once.
        onSetOptions(engine, none);
        engine.popState(*this);
        if (services)
            services->playSoundEffect(aMenuInputTokens::SOUND_BACK);
    }
    if (ownerTriggered(aMenuInputTokens::INPUT_OPTION) && services)
    {
        services->getMenuOptions().makeDefaultOptions();
        // The defaults must be copied to the properties straight away; otherwise the next
        // onSetOptions would write the old values back over them.
        onGetOptions(engine, none);
        services->updateMenuMusic();
        services->playSoundEffect(aMenuInputTokens::SOUND_OPTION);
    }
    if (ownerTriggered(aMenuInputTokens::INPUT_ACCEPT))
        fireEvent(ON_SELECT, UICONTRACT_CLASS);
}

void aOptionsState::startVoiceStream(long level)
{
    kSoundSystem* sound = kSoundSystem::get();
    if (!sound)
        return;
    // A clip that is still playing just changes volume, so stepping through several levels does
    // not restart it each time.
    if (m_voiceStream != -1 && sound->getStreamState(m_voiceStream) != STREAM_ENDED)
    {
        sound->setStreamVolume(m_voiceStream, aMenuOptions::levelToDecibels(level));
        return;
    }
    stopVoiceStream();
    if (m_voiceClipPaths.isEmpty() || m_voiceClipIndex == -1)
        return;
    // Moves on to the next clip and wraps round: with 3 clips, 0 leads to 1 and 2 leads to 0.
    m_voiceClipIndex = (m_voiceClipIndex + 1) % m_voiceClipPaths.getCount();
    m_voiceStream =
        sound->primeStream(m_voiceClipPaths[static_cast<std::int32_t>(m_voiceClipIndex)], false, false);
    // The volume is set between priming and starting, so the clip is not heard at another level
    // first.
    sound->setStreamVolume(m_voiceStream, aMenuOptions::levelToDecibels(level));
    sound->startStream(m_voiceStream);
}

void aOptionsState::stopVoiceStream()
{
    if (m_voiceStream == -1)
        return;
    if (kSoundSystem* sound = kSoundSystem::get())
        sound->stopStream(m_voiceStream);
    // Cleared even when there is no sound system, so a repeated call returns early and a stale
    // handle is not used again.
    m_voiceStream = -1;
}
