#pragma once
// aiDialogListener: told what became of a dialog group it asked for. One
// that goes away is forgotten by the dialog system.
class aiDialogListener;

// A listener's entry in the dialog system: a part of the listener, made and
// destroyed with it, and the only thing the system keeps of it. Its end
// takes it out of the system's lists, so no request outlives its listener
// whatever the listener is (a game object or not).
class aDialogListenerLink
{
public:
    explicit aDialogListenerLink(aiDialogListener& listener) : m_listener(&listener) {}
    ~aDialogListenerLink();
    aDialogListenerLink(const aDialogListenerLink&) = delete;
    aDialogListenerLink& operator=(const aDialogListenerLink&) = delete;

    aiDialogListener& getListener() const { return *m_listener; }

private:
    aiDialogListener* m_listener;
};

class aiDialogListener
{
public:
    // The group's line is primed and about to start.
    virtual void onDialogStreamed() = 0;
    // Its line has ended (or, for a text-only line, had its turn).
    virtual void onDialogStopped() = 0;
    // Its line could not be primed.
    virtual void onDialogIgnored() = 0;

    aDialogListenerLink& getDialogLink() { return m_dialogLink; }

protected:
    aiDialogListener() = default;
    // A copy asks for nothing yet: it gets a link of its own.
    aiDialogListener(const aiDialogListener&) {}
    aiDialogListener& operator=(const aiDialogListener&) { return *this; }
    ~aiDialogListener() = default;

private:
    aDialogListenerLink m_dialogLink{*this};
};
