skip = {seterrorhandler = 1, enabledebuginfo = 1, getroottable = 1, setroottable = 1,
        getconsttable = 1, setconsttable = 1, assert = 1, print = 1, compilestring = 1,
        collectgarbage = 1, type = 1, setdebughook = 1, getstackinfos = 1, newthread = 1,
        suspend = 1, array = 1};
calls = 0;
function probe(f)
{
    foreach (args in [[], [1], [1.5, "Fire"], [null, 2, "a"], [kVectorF3(), true], [self]])
    {
        local call = [this];
        call.extend(args);
        try { f.acall(call); calls += 1; } catch (e) {}
    }
}
function onInitialise(object)
{
    foreach (name, v in getroottable())
    {
        local kind = typeof v;
        if (name in skip)
            continue;
        if (kind == "function" || kind == "native function")
            probe(v);
        else if (kind == "class")
            foreach (member, f in v)
                if (typeof f == "function" || typeof f == "native function")
                    probe(f);
    }
    local other = getGameObject("Other");
    if (other)
        other.ping(self);
}
function pong(other) { other.setPosition(self.getPosition()); }
function fuzzMessage(number, ratio, flag, name, where, other) { calls += number; }
function onHit(attacker) { local timer = createTimer(); }
function onActionButton(player) { player.anything(1, 2.5, "x"); }
function onAnimationTag(tag) { return tag; }
function onAnimationEnd(animation) { return animation; }
function onDestroy() { self = null; }
