#pragma once
// Objects that want a call once an archive has been read completely (all
// references patched). Persistent classes register themselves from their
// scribecall_transcribe; the calls run from the last registered to the
// first, so children are called before their parents.
class kScribe;

class kScribable
{
public:
    virtual void scribecall_onPostLoad(kScribe& scribe) = 0;

protected:
    ~kScribable() = default;
};
