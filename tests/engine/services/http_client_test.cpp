#include "services_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include "engine/services/curl_http_client.h"
#include "engine/services/scripted_http_client.h"
#include "https_test_server.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A 3x2 image with a distinct colour per pixel.
const uint8_t kPixels[3 * 2 * 4] = {255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
                                    255, 255, 0, 255, 0, 255, 255, 128, 10, 20, 30, 40};

std::string pngBytes() {
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &out, 3, 2, 4, kPixels, 3 * 4);
    return out;
}

bool waitDone(const HttpRequestHandle& r, std::chrono::milliseconds timeout = 15s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!r->isDone() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    return r->isDone();
}

int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace

class HttpClientTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        certificate_ = makeSelfSignedCertificate(dataDir(), "loopback", "IP:127.0.0.1");
        server_ = std::make_unique<HttpsTestServer>(certificate_);
        ASSERT_TRUE(server_->running());
        auto& s = server_->server();
        s.Get("/feed.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"slots":[]})", "application/json");
        });
        png_ = pngBytes();
        s.Get("/uploads/adverts/1a.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(png_, "image/png");
        });
        s.Get("/not-an-image.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>oops</html>", "text/html");
        });
        s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        s.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/redirect-to-feed", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/feed.json");
        });
        s.Get("/stalled", [this](const httplib::Request&, httplib::Response& res) {
            server_->holdUntilReleased();
            res.set_content("late", "text/plain");
        });
        HttpSettings settings;
        settings.caFile = certificate_.certFile.string();
        // Generous, so a loaded machine (the sanitizer run) never turns a slow
        // handshake into a timeout; the timeout case uses its own short client.
        settings.timeoutMs = 10000;
        settings.connectTimeoutMs = 5000;
        client_ = std::make_unique<CurlHttpClient>(settings, 3);
    }
    void TearDown() override {
        client_.reset();
        server_.reset();
        ServicesTest::TearDown();
    }

    TestCertificate certificate_;
    std::unique_ptr<HttpsTestServer> server_;
    std::unique_ptr<CurlHttpClient> client_;
    std::string png_;
};

TEST_F(HttpClientTest, FetchesTextOverVerifiedHttps) {
    auto r = client_->getText(server_->url("/feed.json"));
    EXPECT_FALSE(r->isDone() && !r->error().empty());
    ASSERT_TRUE(waitDone(r));
    EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), R"({"slots":[]})");
    EXPECT_EQ(r->image(), nullptr);
}

TEST_F(HttpClientTest, FetchesAndDecodesAPng) {
    auto r = client_->getImage(server_->url("/uploads/adverts/1a.png"));
    ASSERT_TRUE(waitDone(r));
    ASSERT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->bytes().size(), png_.size());
    const RgbaImage* image = r->image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels, std::vector<uint8_t>(std::begin(kPixels), std::end(kPixels)));
}

TEST_F(HttpClientTest, EachFailureGivesAnErrorText) {
    auto other = makeSelfSignedCertificate(dataDir(), "stranger", "IP:127.0.0.1");
    HttpSettings wrongAuthority = client_->settings();
    wrongAuthority.caFile = other.certFile.string();
    CurlHttpClient untrusting(wrongAuthority, 1);
    HttpSettings systemStore = client_->settings();
    systemStore.caFile.clear();
    CurlHttpClient systemTrust(systemStore, 1);
    HttpSettings small = client_->settings();
    small.maxResponseBytes = 1024;
    CurlHttpClient smallLimit(small, 1);
    HttpSettings impatient = client_->settings();
    impatient.timeoutMs = 400;
    CurlHttpClient shortTimeout(impatient, 1);

    struct Case {
        const char* what;
        HttpRequestHandle request;
        const char* fragment;
    } cases[] = {
        {"wrong certificate", untrusting.getText(server_->url("/feed.json")), "certificate"},
        {"unknown authority", systemTrust.getText(server_->url("/feed.json")), "certificate"},
        {"404", client_->getText(server_->url("/missing.json")), "HTTP error 404"},
        {"refused", client_->getText("https://127.0.0.1:" + std::to_string(closedPort()) + "/feed.json"), "connect"},
        {"timeout", shortTimeout.getText(server_->url("/stalled")), "imeout"},
        {"not an image", client_->getImage(server_->url("/not-an-image.png")), "Image decode failed"},
        {"too large", smallLimit.getText(server_->url("/large")), "larger than 1024"},
        {"file scheme", client_->getText("file:///etc/passwd"), "rotocol"},
        {"redirect to file", client_->getText(server_->url("/redirect-to-file")), "rotocol"},
        {"malformed", client_->getText("https://"), "URL"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(waitDone(c.request)) << c.what;
        EXPECT_FALSE(c.request->succeeded()) << c.what;
        EXPECT_NE(c.request->error().find(c.fragment), std::string::npos) << c.what << ": " << c.request->error();
        EXPECT_EQ(c.request->image(), nullptr) << c.what;
    }
    server_->release();
}

TEST_F(HttpClientTest, HostNameMustMatchTheCertificate) {
    auto named = makeSelfSignedCertificate(dataDir(), "named", "DNS:cdn.example.invalid");
    HttpsTestServer other(named);
    ASSERT_TRUE(other.running());
    other.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    HttpSettings settings = client_->settings();
    settings.caFile = named.certFile.string();
    CurlHttpClient client(settings, 1);
    auto r = client.getText(other.url("/x"));
    ASSERT_TRUE(waitDone(r));
    EXPECT_FALSE(r->succeeded());
    EXPECT_FALSE(r->error().empty());
}

TEST_F(HttpClientTest, FollowsRedirectsWithinHttpAndRunsRequestsSideBySide) {
    auto redirected = client_->getText(server_->url("/redirect-to-feed"));
    std::vector<HttpRequestHandle> many;
    for (int i = 0; i < 8; ++i) many.push_back(client_->getImage(server_->url("/uploads/adverts/1a.png")));
    ASSERT_TRUE(waitDone(redirected));
    EXPECT_EQ(redirected->text(), R"({"slots":[]})") << redirected->error();
    for (auto& r : many) {
        ASSERT_TRUE(waitDone(r));
        EXPECT_NE(r->image(), nullptr) << r->error();
    }
}

TEST_F(HttpClientTest, ShuttingDownAbortsAStalledRequest) {
    HttpSettings patient = client_->settings();
    patient.timeoutMs = 20000;
    auto client = std::make_unique<CurlHttpClient>(patient, 1);
    auto stalled = client->getText(server_->url("/stalled"));
    auto queued = client->getText(server_->url("/feed.json"));
    std::this_thread::sleep_for(100ms);
    client.reset();
    EXPECT_TRUE(stalled->isDone());
    EXPECT_TRUE(queued->isDone());
    EXPECT_FALSE(stalled->succeeded());
    EXPECT_NE(queued->error().find("shut down"), std::string::npos) << queued->error();
    server_->release();
}

TEST_F(HttpClientTest, ReachabilityCanBeSetForTests) {
    client_->setReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(client_->reachability(), NetworkReachability::NotReachable);
    client_->setReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(client_->reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    client_->setReachabilityOverride(std::nullopt);
    client_->reachability();  // the machine's own answer; either is fine here
}

TEST_F(ServicesTest, ScriptedHttpAnswersFromItsTable) {
    ScriptedHttpClient http;
    http.respond("https://feeds.example.com/ad/1.json", {200, R"({"slots":[]})", ""});
    http.respond("https://feeds.example.com/ad/2.json", {404, "", ""});
    http.respond("https://feeds.example.com/ad/3.json", {0, "", "Request timeout"});
    http.respond("https://cdn.example.com/a.png", {200, pngBytes(), ""});
    auto ok = http.getText("https://feeds.example.com/ad/1.json");
    EXPECT_TRUE(ok->succeeded());
    EXPECT_EQ(ok->text(), R"({"slots":[]})");
    EXPECT_EQ(http.getText("https://feeds.example.com/ad/2.json")->error(), "HTTP error 404");
    EXPECT_EQ(http.getText("https://feeds.example.com/ad/3.json")->error(), "Request timeout");
    EXPECT_FALSE(http.getText("https://unknown.example.com/")->succeeded());
    auto image = http.getImage("https://cdn.example.com/a.png");
    ASSERT_NE(image->image(), nullptr);
    EXPECT_EQ(image->image()->width, 3);

    http.setAutoComplete(false);
    auto held = http.getText("https://feeds.example.com/ad/1.json");
    EXPECT_FALSE(held->isDone());
    EXPECT_EQ(held->text(), "");  // nothing is visible before the request is done
    http.completePending();
    EXPECT_TRUE(held->succeeded());

    http.setReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(http.reachability(), NetworkReachability::NotReachable);
    auto offline = http.getText("https://feeds.example.com/ad/1.json");
    EXPECT_FALSE(offline->isDone());
    http.completePending();
    EXPECT_FALSE(offline->succeeded());
    EXPECT_EQ(http.requestedUrls().size(), 7u);
}
