@@ 6 Mayfly -
function fuzzTick(frame, other) {
  if (frame == 0) { ::me <- this; ::mine <- self; destroyGameObject(self); destroyGameObject(self); }
  try { self.getName(); } catch (e) {}
}
function onFuzzEvent(a, b, c) { destroyGameObject(getSelf()); }
@@ 7 Watcher -
function fuzzTick(frame, other) {
  try { ::me.getGameObject("Watcher"); } catch (e) {}
  try { ::me.createTimer(); } catch (e) {}
  try { ::me._typeof(); } catch (e) {}
  try { ::mine.getPosition(); } catch (e) {}
  try { ::me.setSelf(::mine); } catch (e) {}
  try { ::me.registerCallbackEvent(self, "onFuzzEvent", "fuzzTick"); } catch (e) {}
}
