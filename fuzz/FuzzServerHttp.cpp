// Raw bytes from a client through the account server's HTTP layer, over a real loopback connection to a
// real HttpServer (started once, short time limits): whatever arrives, the server answers with an HTTP
// status line or closes, and closes within its own limits once the client stops sending. A complete
// request reaches the handler, which reads its body as the command endpoint does (the form parser).
#include "server/app/Log.h"
#include "server/http/Form.h"
#include "server/http/HttpHandler.h"
#include "server/http/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using namespace pv::server;

class FormHandler : public HttpHandler
{
public:
    HttpReply Handle(const HttpRequest& request) override
    {
        HttpReply reply;
        const std::optional<Form> form = Form::Parse(request.body);
        reply.status = form ? 200 : 400;
        reply.body = form ? form->Text("cmd") : std::string("no form");
        return reply;
    }
    HttpReply Refuse(int status, const std::string& reason) const override
    {
        HttpReply reply;
        reply.status = status;
        reply.body = reason;
        return reply;
    }
    void Finished(const HttpRequest&, const HttpReply&, std::chrono::microseconds) override {}
};

struct Server
{
    FormHandler handler;
    std::unique_ptr<HttpServer> http;
    int port = 0;

    Server()
    {
        Log::SetSink([](std::string_view) {});
        HttpSettings settings;
        settings.port = 0;
        settings.threads = 2;
        settings.ioThreads = 1;
        settings.keepAliveTimeoutSeconds = 1;
        settings.headerTimeout = std::chrono::milliseconds(300);
        settings.requestTimeout = std::chrono::milliseconds(600);
        settings.shutdownGrace = std::chrono::milliseconds(100);
        settings.ipRate = 0.0;
        http = std::make_unique<HttpServer>(handler, settings);
        port = http->Start();
    }
};

/// Closes the socket when it goes out of scope.
struct Socket
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool Connect(const Socket& socket, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The server closes within a few seconds of the last byte whatever was sent; more is a hang.
    timeval wait{5, 0};
    ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    return ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server server;
    Socket socket;
    if (socket.fd < 0 || !Connect(socket, server.port))
        std::abort();
    // A server that refuses early may close before every byte is sent; that is its right.
    for (std::size_t sent = 0; sent < size;)
    {
        const ssize_t n = ::send(socket.fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(socket.fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::recv(socket.fd, buffer, sizeof(buffer), 0);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == ECONNRESET)
                break;
            std::abort(); // the time-out: the server holds a connection whose client has stopped
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    if (!reply.empty() && !reply.starts_with("HTTP/1."))
        std::abort();
    return 0;
}
