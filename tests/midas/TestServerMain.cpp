// A server program for the wire tests: hosts the test object on a port and runs until killed.
//   midas_test_server <progid> [port] [address] [secret]
// It prints "PORT <n>" once it listens (port 0 takes a free one).
#include "platform/midas/Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <progid> [port] [address] [secret]\n", argv[0]);
        return 2;
    }
    midas::TServerConfig config;
    config.Classes.push_back({argv[1], {}});
    config.Port = argc > 2 ? static_cast<uint16_t>(std::atoi(argv[2])) : 0;
    if (argc > 3) config.Address = argv[3];
    if (argc > 4) config.Secret = argv[4];
    try {
        midas::TSocketServer server(config);
        server.Start();
        std::printf("PORT %u\n", unsigned(server.Port()));
        std::fflush(stdout);
        for (;;)
            pause();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "midas_test_server: %s\n", e.what());
        return 1;
    }
}
