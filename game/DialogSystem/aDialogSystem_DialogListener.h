#pragma once
// aiDialogListener: told what became of a dialog group it asked for. One
// that goes away is forgotten by the dialog system.
class aiDialogListener
{
public:
    // The group's line is primed and about to start.
    virtual void onDialogStreamed() = 0;
    // Its line has ended (or, for a text-only line, had its turn).
    virtual void onDialogStopped() = 0;
    // Its line could not be primed.
    virtual void onDialogIgnored() = 0;

protected:
    ~aiDialogListener();
};
