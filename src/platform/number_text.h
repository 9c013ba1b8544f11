#pragma once
// The shortest text that reads back as the same number, as std::to_chars writes
// it without a format: fixed or scientific, whichever is shorter, fixed on a tie
// ("47.5", "0.1", "1e+20", "1766012345.25"). Emscripten's libc++ has no
// floating-point to_chars, so this is ours. Writes into [first, last) without
// allocating and returns the end; needs at most 32 characters.
namespace eng {

char* shortestText(char* first, char* last, double v);
char* shortestText(char* first, char* last, float v);

}  // namespace eng
