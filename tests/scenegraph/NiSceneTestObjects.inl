// The class records of the test classes; included by one source file of
// each test program.
NiImplementRTTI(TestValueProperty, NiProperty);
NiImplementRTTI(TestController, NiTimeController);
NiImplementRTTI(TestAVLeaf, NiAVObject);
NiImplementRTTI(TestEffect, NiDynamicEffect);
