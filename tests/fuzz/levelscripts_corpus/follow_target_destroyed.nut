@@ 50 Followed -
function fuzzTick(frame, other) { local p = self.getPosition(); p.x = p.x + 3; self.setPosition(p); }
@@ 51 Killer -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "inside");
  if (frame == 2) destroyGameObject(getGameObject("Followed"));
}
function inside(trigger, zone) { if (getGameObject("Followed") == null) { destroyGameObject(self); destroyGameObject(trigger); } }
@@ 52 Last -
function onFuzzEvent(frame, other) { destroyGameObject(self); }
