// The floor under the game's start-up and its shortest roads: a C++ program that does
// nothing, linked as the game is (libstdc++, libm, libgcc_s, ncursesw and tinfo shared,
// bound at the start), so that it pays the loader exactly what the game pays.
int main() { return 0; }
