/*
 * One program-wide ResultState, reached through RS() and reset to its defaults by
 * ResetResultState().
 */
#include "state.h"

namespace tarn::results {

namespace {
ResultState g_state;
}

ResultState& RS()
{
    return g_state;
}

void ResetResultState()
{
    g_state = ResultState();
}

}  // namespace tarn::results
