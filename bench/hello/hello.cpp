// The smallest C++ program that prints its version the way the tool does, built with the same compiler,
// flags and C++ runtime: the baseline of the start-up benchmark (StartupBench.cpp).
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string version = std::string("hello ") + (argc > 1 ? argv[1] : "0.1.0");
    std::puts(version.c_str());
    return 0;
}
