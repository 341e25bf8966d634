// The casework command-line tool.
#include <cstdio>

int main() {
    std::puts("casework: the player is not built yet");
    return 2;
}
