#pragma once
// What the load and save screens' sessions show in their traces: the
// messages in the order they went up, each "TITLE | BODY | ONE | TWO", and
// the texts of LOAD_SAVE_DIALOGS_WII.XML (English) as the screens use them.
#include <string>
#include <vector>

#include "aGameEngine_Trace.h"

namespace savetexts
{

inline std::vector<std::string> dialogs(const Trace& t)
{
    return t.texts("dialog");
}

inline const std::string CHECKING = "Checking | Checking the console's flash memory... | |";
inline const std::string NEW_GAME = "New game | This file is empty: a new game starts here. | OK |";
inline const std::string LOADING = "Loading | Loading... | |";
inline const std::string LOADED = "Done | Loaded. | |";
inline const std::string SAVING = "Saving | Saving... Do not turn the power off. | |";
inline const std::string SAVED = "Done | Saved. | |";
inline const std::string OVERWRITE = "Overwrite | Overwrite the file? | Yes | No";

} // namespace savetexts
