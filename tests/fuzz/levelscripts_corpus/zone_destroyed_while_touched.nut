@@ 30 Watcher -
kept = null;
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "inside");
  if (kept) { try { kept.getPosition(); } catch (e) {} try { destroyGameObject(kept); } catch (e) {} }
}
function inside(trigger, zone) { if (zone.getName() == "CameraZone") { kept = zone; destroyGameObject(zone); } }
@@ 31 Rider Watcher
function fuzzTick(frame, other) { local t = createTimer(); t.setTimeOut(0.01); t.startTimer(); }
