class Fuzz extends aGameObjectScript
{
    function onCreate() { kVectorF3.constructor.acall([this]); setSelf(null); return getSelf(); }
}
