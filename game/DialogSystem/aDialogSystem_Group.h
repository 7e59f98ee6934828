#pragma once
// The dialog file's records: aDialogPhrase (one line a character can say),
// aDialogGroup (a named set of lines that gameplay asks for, with its
// admission priority, delay and subtitles) and aDialogText (one on-screen
// subtitle of a text-only line, fading in, holding and fading out).
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

class kGuiText;

class aDialogPhrase : public kPooledObject
{
public:
    aDialogPhrase() = default;
    virtual ~aDialogPhrase() = default;

    // Reads the line element; false without one or without its "Line".
    bool initialise(const kXmlElement* line);

    const kToken& getCharacter() const { return m_character; }
    const kToken& getText() const { return m_text; }
    const kTokenPath& getStreamPath() const { return m_streamPath; }
    long getLine() const { return m_line; }
    bool isTextOnly() const { return m_textOnly; }
    bool isEGH() const { return m_egh; }

private:
    kToken m_character;
    kToken m_text;
    kTokenPath m_streamPath;
    long m_line = -1;
    bool m_textOnly = false;
    bool m_egh = false;
};

class aDialogText : public kPooledObject
{
public:
    // Values of a new subtitle, in layout units (1024 wide).
    static constexpr float START_Y = 500.0f;
    static constexpr float MOVE_UP_STEP = 16.0f;
    static constexpr float SCALE = 0.625f;
    static constexpr float CENTRE_X = 512.0f;
    static constexpr float HALF_CHARACTER_WIDTH = 6.0f;
    static constexpr float FADE_SPEED = 0.75f;
    static constexpr float HOLD_END = 5.0f;
    static constexpr float GONE = 0.01f;

    // A new subtitle showing text (null when the GUI system is missing).
    explicit aDialogText(const kToken& text);
    virtual ~aDialogText();
    aDialogText(const aDialogText&) = delete;
    aDialogText& operator=(const aDialogText&) = delete;

    void moveUp();
    // How far moveUp raises it, in layout units: a line of its font at
    // its line scale, and at least MOVE_UP_STEP times the line scale.
    float getStep() const;
    // False once it has faded out.
    bool tick(float dt);

    kGuiText* getText() const { return m_text; }
    bool isVisible() const { return m_visible; }
    float getFade() const { return m_fade; }
    float getY() const { return m_y; }

private:
    void place();

    kGuiText* m_text = nullptr;
    bool m_visible = true;
    bool m_fadingIn = true;
    float m_fade = 0.0f;
    float m_y = START_Y;
    float m_xScale = SCALE;
    float m_yScale = SCALE;
    float m_lineScale = 1.0f;
};

class aDialogGroup : public kPooledObject
{
public:
    static constexpr float DEFAULT_PRIORITY = 0.5f;
    static constexpr float DEFAULT_DELAY = 0.0f;
    static constexpr float DEFAULT_CHANCE = 1.0f;

    aDialogGroup() = default;
    virtual ~aDialogGroup();
    aDialogGroup(const aDialogGroup&) = delete;
    aDialogGroup& operator=(const aDialogGroup&) = delete;

    // Reads every child of entry as a phrase; true when one was read.
    bool processPhrases(const kXmlElement* entry, float priority, float delay, float chance);
    // Takes the phrase (a singular group's one line).
    bool addPhrase(aDialogPhrase* phrase);
    void setValues(float priority, float delay, float chance);

    // Draws a phrase; true when the group may be queued now.
    bool isOkToQueue();
    void moveUpScreen();
    // The chosen phrase's text as a new subtitle below the group's others,
    // which move up one step.
    void addSubtitle();
    // Most groups show nothing: only the timer moves.
    void tick(float dt)
    {
        m_delayTimer += dt;
        if (!m_subtitles.isEmpty())
            tickSubtitles(dt);
    }

    aDialogPhrase* getLastPhrase() const { return m_chosen; }
    const kToken& getCharacter() const { return m_phrases[0]->getCharacter(); }
    const kToken& getDialogText() const { return m_phrases[0]->getText(); }
    const ktArray<aDialogPhrase*>& getPhrases() const { return m_phrases; }
    const ktArray<aDialogText*>& getSubtitles() const { return m_subtitles; }
    float getPriority() const { return m_priority; }
    float getDelay() const { return m_delay; }
    float getChance() const { return m_chance; }
    float getDelayTimer() const { return m_delayTimer; }

private:
    void tickSubtitles(float dt);

    ktArray<aDialogPhrase*> m_phrases;
    aDialogPhrase* m_chosen = nullptr;
    float m_delayTimer = 0.0f;
    float m_priority = DEFAULT_PRIORITY;
    float m_delay = DEFAULT_DELAY;
    float m_chance = DEFAULT_CHANCE;
    ktArray<aDialogText*> m_subtitles;
};
