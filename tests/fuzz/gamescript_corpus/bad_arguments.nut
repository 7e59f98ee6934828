class Fuzz extends aGameObjectScript
{
    function onCreate() { getGameObject(12); getPlayer("one"); Inventory_AddItem(); }
    function onTick(seconds) { local o = getGameObject("Hero"); if (o) destroyGameObject(o); throw "stop"; }
    function onEvent(name) { hud_clockTextSet(name, name, name); synchronizeTo(); return _typeof(); }
}
