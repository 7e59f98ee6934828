@@ 3 Echo -
function fuzzTick(frame, other) {
  if (frame == 0) {
    ::n <- 0;
    registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0);
  }
}
function heard(a, b) {
  ::n = ::n + 1;
  registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), ::n);
}
