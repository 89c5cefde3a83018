// prismvolley-server: the account server of Prism Volley. See server/README.md.
#include "server/app/AdminCommand.h"
#include "server/app/Log.h"
#include "server/app/ServerApp.h"
#include "server/app/ServerConfig.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv)
{
    using namespace pv::server;
    ServerConfig config;
    try
    {
        // The program's own name in argv[0] is skipped, so Parse sees just the arguments.
        config = ServerConfig::Parse(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const std::exception& e)
    {
        std::cerr << "prismvolley-server: " << e.what() << "\n\n" << ServerConfig::Usage();
        // Status 2 marks a bad command line, while 1 marks a failure while starting, running or
        // stopping.
        return 2;
    }
    // Tested before admin, so asking for help wins when both are set.
    if (config.help)
    {
        std::cout << ServerConfig::Usage();
        return 0;
    }
    if (config.admin)
        return AdminCommand::Run(config, std::cout, std::cerr);

    // Every thread started from here on inherits the blocked set; this thread waits for the signal.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a socket whose peer has gone then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try
    {
        ServerApp app(config);
        app.Start();
        int received = 0;
        // A signal that arrives while Start is still running stays pending, because it is blocked,
        // and is taken here.
        sigwait(&signals, &received);
        Log::Write(std::string("shutting down on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
        app.Stop();
        Log::Write("stopped");
    }
    catch (const std::exception& e)
    {
        Log::Write(std::string("prismvolley-server: ") + e.what());
        return 1;
    }
    return 0;
}
