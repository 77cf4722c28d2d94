// The connectivity check over real sockets (libcurl against a loopback server that is the service
// and, for whole addresses, a proxy demanding Basic credentials), and the hand-over of proxy
// credentials to the browser pages.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "framework/window/WindowManager.h"
#include "install/online_service/OnlineServiceClient.h"
#include "install/online_service/ProxyAuthenticationRequiredException.h"

namespace install::online_service {
namespace {

using testing::HasSubstr, testing::Not;

// An HTTP/1.1 server on a port of its own on 127.0.0.1, one connection at a time, each answered without
// body and closed; it keeps the head of the last request. Requests naming a whole address come to it as
// a proxy, which wants "proxy-user:Sekr3t!pw" and refuses tunnels.
class LoopbackProxy {
public:
    LoopbackProxy() {
        sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        thread_ = std::jthread([this](const std::stop_token& stop) {
            for (pollfd waiting{listener_, POLLIN, 0}; !stop.stop_requested();)
                if (::poll(&waiting, 1, 50) > 0) answer(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
        });
    }
    ~LoopbackProxy() {
        thread_.request_stop();
        thread_.join();
        ::close(listener_);
    }
    std::string lastHead() const {
        std::lock_guard lock(mutex_);
        return lastHead_;
    }

    std::string url;
    std::atomic<int> serviceStatus = 200;

private:
    void answer(int connection) {
        const timeval timeout{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string head(8192, '\0');
        std::size_t size = 0;
        for (ssize_t count = 1; count > 0 && head.find("\r\n\r\n") == std::string::npos;
             size += static_cast<std::size_t>(count))
            count = std::max<ssize_t>(::recv(connection, head.data() + size, head.size() - size, 0), 0);
        head.resize(size);
        {
            std::lock_guard lock(mutex_);  // before answering, so the client never returns first
            lastHead_ = head;
        }
        int status = head.starts_with("CONNECT") ? 502 : serviceStatus.load();
        if (!head.starts_with("GET /") &&
            head.find("\r\nProxy-Authorization: Basic cHJveHktdXNlcjpTZWtyM3QhcHc=\r\n") == std::string::npos)
            status = 407;
        const std::string response =
            "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: 4\r\n" +
            (status == 407 ? "Proxy-Authenticate: Basic realm=\"test\"\r\n" : "") + "\r\npong";
        ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    int listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    mutable std::mutex mutex_;
    std::string lastHead_;
    std::jthread thread_;
};

struct Ping {
    const char* name;
    std::function<void(OnlineServiceSettings&)> adjust;
    const char *user, *password, *locale;
    int serviceStatus;
    const char* failure;      // what the failure says; empty: the service answered
    const char* lastRequest;  // how the last request line began ("PORT" for the server's port)
};

void PrintTo(const Ping& ping, std::ostream* out) { *out << ping.name; }

constexpr char kProxyDemand[] = "[the proxy's demand] ";

class OnlineServiceClientTest : public testing::TestWithParam<Ping> {};

TEST_P(OnlineServiceClientTest, ReachesTheServiceOrSaysWhyWithoutGivingAwayTheCredentials) {
    const auto& [name, adjust, user, password, locale, status, failure, lastRequest] = GetParam();
    LoopbackProxy server;
    server.serviceStatus = status;
    // Through the server as proxy, whatever the environment says about proxies.
    OnlineServiceSettings settings{server.url + "/ping", server.url, "", 10};
    adjust(settings);
    const auto client = createOnlineServiceClient(settings);
    client->setProxyCredentials(user, password);
    std::string failed;
    try {
        client->ping(locale, "VantapakInstaller");
    } catch (const ProxyAuthenticationRequiredException& error) {
        failed = kProxyDemand + std::string(error.what());
    } catch (const std::runtime_error& error) {
        failed = error.what();
    }
    EXPECT_TRUE(*failure ? failed.find(failure) != std::string::npos : failed.empty()) << failed;
    EXPECT_THAT(failed, Not(testing::AnyOf(HasSubstr("proxy-user"), HasSubstr("Sekr3t!pw"))));
    std::string expected = lastRequest;
    if (const auto port = expected.find("PORT"); port != std::string::npos)
        expected.replace(port, 4, server.url.substr(17));
    EXPECT_THAT(server.lastHead(), testing::StartsWith(expected));
}

const auto asIs = [](OnlineServiceSettings&) {};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Requests, OnlineServiceClientTest, testing::Values(
    Ping{"RightCredentialsReachTheServiceThroughTheProxy", asIs, "proxy-user", "Sekr3t!pw", "de_DE", 200, "", "GET http://127.0.0.1:PORT/ping?locale=de_DE&client=VantapakInstaller HTTP/1.1\r\n"},
    Ping{"ParametersEncodedAfterAnExistingQuery", [](auto& s) { s.serviceUrl += "?v=2"; }, "proxy-user", "Sekr3t!pw", "zh Hans&x", 200, "", "GET http://127.0.0.1:PORT/ping?v=2&locale=zh%20Hans%26x&client="},
    Ping{"NoCredentialsIsTheProxysDemand", asIs, "", "", "de_DE", 200, kProxyDemand, "GET http://"},
    Ping{"ARefusedTunnelIsTheProxysDemandToo", [](auto& s) { s.serviceUrl.replace(0, 4, "https"); }, "", "", "de_DE", 200, kProxyDemand, "CONNECT 127.0.0.1:PORT"},
    Ping{"AFailingServiceIsAnErrorNamingTheStatus", asIs, "proxy-user", "Sekr3t!pw", "de_DE", 503, "HTTP 503", "GET http://"},
    Ping{"AnUnreachableProxyIsAnError", [](auto& s) { s.proxyUrl = "http://proxy-user:Sekr3t!pw@127.0.0.1:1"; }, "proxy-user", "Sekr3t!pw", "de_DE", 200, "Cannot reach the online service", ""},
    Ping{"WithoutAProxyTheServiceIsAskedDirectly", [](auto& s) { s.proxyUrl.clear(), s.noProxy = "*"; }, "", "", "de_DE", 200, "", "GET /ping?locale=de_DE&client=VantapakInstaller HTTP/1.1\r\n"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST(OnlineServiceClient, SettingsWithoutAServiceAreRefused) {
    EXPECT_THROW(createOnlineServiceClient(OnlineServiceSettings{}), std::invalid_argument);
}

// Credentials go unchanged to the sink installed at the time of the call while its registration lasts; a
// sink gone or refusing is an error that names none of them.
TEST(WindowManager, CredentialsReachTheSinkInstalledAtTheTimeOfTheCall) {
    using framework::window::WindowManager;
    std::vector<std::string> received;
    const auto recorder = [&](const std::string& tag) {
        return [&received, tag](const std::string& user, const std::string& password) {
            received.push_back(tag + user + " " + password);
        };
    };
    const WindowManager early;
    { const auto ended = WindowManager::installProxyCredentialsSink(recorder("ended ")); }
    EXPECT_THAT([&] { early.applyProxyInfoToCEF("alice", "pa55"); },
                testing::ThrowsMessage<std::runtime_error>(
                    Not(testing::AnyOf(HasSubstr("alice"), HasSubstr("pa55")))));
    auto earlier = WindowManager::installProxyCredentialsSink(recorder("earlier "));
    framework::window::ProxySinkRegistration later;
    later = WindowManager::installProxyCredentialsSink(recorder(""));
    earlier.release();  // a later installation survives the end of an earlier one
    early.applyProxyInfoToCEF("DOMAIN\\j\xc3\xbcrgen", "p@ss:w/rd");
    WindowManager(recorder("own ")).applyProxyInfoToCEF("u", "p");
    EXPECT_EQ(received, (std::vector<std::string>{"DOMAIN\\j\xc3\xbcrgen p@ss:w/rd", "own u p"}));
}

}  // namespace
}  // namespace install::online_service
