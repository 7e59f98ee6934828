#pragma once
// The result of staged and loading steps.
#include <cstdint>

enum keResult : std::int32_t
{
    K_RESULT_FAILED = 0,
    K_RESULT_SUCCEEDED = 1,
    K_RESULT_SUCCEEDED_WITH_PROBLEMS = 2,
    K_RESULT_WAITING = 3,
};
