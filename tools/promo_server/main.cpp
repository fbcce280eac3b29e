// The local promotion server that the game's promotion client talks to (see README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/promo_server/PromoServer.h"

// Exit codes: 0 after the help text or a normal stop, 1 when binding or serving fails, 2 for bad
// options or settings.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help counts only as the first argument; later on parseOptions rejects it as unknown or takes
    // it as a value.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::printf(
            "usage: promo_server [--port N] [--settings FILE] [--fail-first N] [--log FILE] "
            "[--images DIR]\n");
        return 0;
    }
    std::string error;
    const auto options = promo::parseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "promo_server: %s\n", error.c_str());
        return 2;
    }
    promo::PromoServer server(options->config);
    if (server.bind(options->port) < 0) {
        std::fprintf(stderr,
                     "promo_server: cannot listen on 127.0.0.1:%d; stop what uses it or pick "
                     "another --port\n",
                     options->port);
        return 1;
    }
    std::printf("promo_server: serving on http://127.0.0.1:%d\n", server.port());
    // run() blocks, so without the flush a piped stdout could hold this line back.
    std::fflush(stdout);
    return server.run() ? 0 : 1;
}
