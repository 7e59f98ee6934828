#pragma once
// String services of the scene graph.

// Case-insensitive comparison: -1, 0 or 1. Characters 0-127 compare by their
// lower-case form; others as they are (signed).
int NiStricmp(const char* a, const char* b);
