#pragma once
// aiDialogListener: told what became of a dialog line it asked for.
class aiDialogListener
{
public:
    virtual void onDialogStreamed() = 0;
    virtual void onDialogStopped() = 0;
    virtual void onDialogIgnored() = 0;

protected:
    ~aiDialogListener() = default;
};
