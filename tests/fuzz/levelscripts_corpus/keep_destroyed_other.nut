@@ 3 Keeper -
kept = null;
function fuzzTick(frame, other) {
  if (frame == 0) { kept = getGameObject("Victim"); destroyGameObject(kept); }
  if (frame < 2) return;
  try { kept.setPosition(kept.getPosition()); } catch (e) {}
  try { kept.hello(1, kept); } catch (e) {}
  try { typeof kept; } catch (e) {}
  try { destroyGameObject(kept); } catch (e) {}
  try { registerCallbackEvent(kept, "onFuzzEvent", "heard"); } catch (e) {}
  try { synchronizeTo(kept, "onFuzzEvent"); } catch (e) {}
  try { other.fuzzTick(frame, kept); } catch (e) {}
}
function heard(a) {}
@@ 4 Victim -
function hello(a, b) {}
@@ 5 Bystander -
function fuzzTick(frame, other) { if (other) other.hello(frame, other); }
