class Fuzz extends aGameObjectScript
{
    count = 0;
    function onCreate() { count = 1; setSelf(null); local t = createTimer(1.5); }
    function onTick(seconds) { count += seconds; local v = kVectorF3(1.0, 2.0, 3.0); return getSelf(); }
    function onEvent(name) { registerCallbackEvent(name, "onTick"); return convertToDamageMask("Fire"); }
    function run() { for (local i = 0; i < 3; i += 1) { hud_fadeOutToBlack(0, 1.0); } }
}
