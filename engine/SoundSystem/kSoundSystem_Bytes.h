#pragma once
// Fields of the sound files, read in the byte order of their format: the
// banks are little-endian, the DSP-ADPCM headers inside them big-endian.
// Callers check the bounds first.
#include "engine/StandardLibrary/kStandardLibrary_Bytes.h"

namespace kSoundBytes
{
using kBytes::be16;
using kBytes::be32;
using kBytes::le16;
using kBytes::le32;
using kBytes::leFloat;
using kBytes::within;
} // namespace kSoundBytes
