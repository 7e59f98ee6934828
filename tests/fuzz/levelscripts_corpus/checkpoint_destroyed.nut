@@ 40 Spoiler -
cp = null;
function fuzzTick(frame, other) {
  if (frame == 1) { cp = getGameObject("Checkpoint"); destroyGameObject(cp); }
  if (frame < 2) return;
  try { cp.getPosition(); } catch (e) {}
  try { destroyGameObject(cp); } catch (e) {}
  try { registerCallbackEvent(cp, "onFuzzEvent", "heard"); } catch (e) {}
  try { other.hold(cp); } catch (e) {}
}
function heard(a) {}
@@ 41 Holder -
function hold(c) { try { c.getName(); } catch (e) {} }
