#pragma once

// Benchmarks of what the user sees run on a real X display: started without one, the
// benchmark starts itself again under a virtual one (xvfb-run -a, as the tests' habit is).

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace vg::bench {

inline void reexecUnderXvfb(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if ((display && *display) || std::getenv("VG_BENCH_NO_XVFB"))
        return;
    setenv("VG_BENCH_NO_XVFB", "1", 1); // once: a failed xvfb-run must not loop
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(stdout);
    execvp(args[0], args.data());
    std::perror("xvfb-run");
    std::exit(2);
}

} // namespace vg::bench
