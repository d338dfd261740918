// Exit statuses of tmguess-batch, shared by its modes.
#pragma once

namespace tmguess {

inline constexpr int exitOk = 0;           // the mode did its work (keys: the script ran out)
inline constexpr int exitLevelZero = 1;    // keys: level 0 was chosen at the prompt
inline constexpr int exitUsage = 2;        // a bad mode, option or operand, or an unknown key token
inline constexpr int exitExhausted = 3;    // the level ran out of machines
inline constexpr int exitWriteFailed = 4;  // sweep: a result line could not be written (a full disk, a closed pipe)
// sweep, stopped by a signal (SIGINT, SIGTERM): 128 + its number, as a shell
// reports a program that the signal ended.
inline constexpr int exitSignalBase = 128;

}  // namespace tmguess
