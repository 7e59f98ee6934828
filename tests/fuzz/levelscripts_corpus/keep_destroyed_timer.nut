@@ 1 Duel -
t = null;
function fuzzTick(frame, other) {
  if (frame == 0) { t = createTimer(); t.setTimeOut(0.5); t.startTimer(); destroyGameObject(t); }
  if (frame < 2) return;
  try { t.setTimeOut(1.0); } catch (e) {}
  try { t.startTimer(); } catch (e) {}
  try { ::print(t.getName()); } catch (e) {}
  try { destroyGameObject(t); } catch (e) {}
  try { registerCallbackEvent(t, "onTimer", "rang"); } catch (e) {}
  try { other.take(t, frame); } catch (e) {}
}
function rang(t) { t.startTimer(); }
@@ 2 Scribe -
function take(a, b) { try { a.getPosition(); } catch (e) {} }
