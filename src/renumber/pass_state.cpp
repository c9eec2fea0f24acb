/*
 * Reads a flag held as a Number: it is set when numbersEqual matches it with 1.
 */
#include "renumber/pass_state.h"

namespace renumber {

bool isFlagSet(Number flag) {
    return numbersEqual(flag, 1.0f);
}

bool followerModeOn(const PassState& state) {
    return isFlagSet(state.followerState);
}

}  // namespace renumber
