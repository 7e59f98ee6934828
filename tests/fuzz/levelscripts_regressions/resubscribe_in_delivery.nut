@@ 3 Echo -
function fuzzTick(frame, other) {
  if (frame == 0) {
    registerCallbackEvent(getGameObject("Echo"), "onFuzzEvent", "heard");
    registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard");
  }
}
function heard(a, b) {
  registerCallbackEvent(getGameObject("Echo"), "onFuzzEvent", "heard");
  registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard");
}
