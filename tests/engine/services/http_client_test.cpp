/*
 * Runs CurlHttpClient against real loopback servers, one over TLS and, where a test needs it, one
 * over plain http, and checks both the replies it must accept and those it must turn into errors.
 * The fixture starts the TLS server, registers the common routes and builds a client that trusts
 * that server's certificate; tests add routes or build further clients from altered copies of the
 * settings. A request returns a handle at once, and waitDone polls it before the result is read.
 * The last test needs no server: it checks the scripted client, which answers from a table.
 */
#include "services_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>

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

// Encodes kPixels in memory: stb passes the encoded bytes to the callback, which appends them to
// the string given as context. The last argument is the row stride, 3 pixels of 4 bytes, so 12.
std::string pngBytes() {
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &out, 3, 2, 4, kPixels, 3 * 4);
    return out;
}

// Polls every millisecond until the request is done or the timeout has passed, then asks once
// more, so a request that finishes right at the deadline still counts. The default of 15 s is
// longer than the fixture client's own 10 s timeout, which lets that timeout show up as a request
// error instead of a failed wait.
bool waitDone(const HttpRequestHandle& r, std::chrono::milliseconds timeout = 15s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!r->isDone() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    return r->isDone();
}

std::string gzipped(const std::string& text) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of the zlib
    // ones.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized for the worst case up front, so the single deflate call with Z_FINISH
    // can complete the stream; it is cut to total_out afterwards.
    std::string out(deflateBound(&z, uLong(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A plain-http server on loopback, counting the requests it answers.
class PlainHttpServer {
public:
    // Binding happens before the thread starts, so port_ is settled by the time url() can be
    // called. The loop then waits up to about two seconds for the accept loop to run.
    PlainHttpServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    // stop() makes listen_after_bind return, and without that the join would never end.
    ~PlainHttpServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    httplib::Server& server() { return server_; }
    // Goes up only when a route's handler increments it. It is atomic because handlers run on
    // server threads while the test reads it.
    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// Finds a port on which a connection is refused: binding to port 0 makes the system pick a free
// one, getsockname tells which, and the socket is closed without ever listening.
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
        // The handler reads png_ from a server thread, so the member is filled before the route is
        // registered and must not change while the server runs.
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
        // Keeps its connection open without a reply until release() is called or the hold's 20 s
        // limit passes.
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
    // The client goes first, so it is no longer using the server when that stops. The base fixture
    // is torn down last.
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
    // Right after the call the request may still be running or may already have succeeded; only an
    // immediate failure is wrong.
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
    // The received file stays available beside the decoded image, so this compares with the
    // encoded size, not with the 24 bytes of pixels.
    EXPECT_EQ(r->bytes().size(), png_.size());
    const RgbaImage* image = r->image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // The comparison includes the translucent pixels: {10, 20, 30, 40} must come back as it is, so
    // colours multiplied by alpha would fail here.
    EXPECT_EQ(image->pixels, std::vector<uint8_t>(std::begin(kPixels), std::end(kPixels)));
}

TEST_F(HttpClientTest, EachFailureGivesAnErrorText) {
    // This certificate names the same address as the server's but has another key, so trusting it
    // alone must make verification fail on the authority and not on the address.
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
    // Far below the 20 s for which /stalled can hold a reply, so the client gives up first.
    impatient.timeoutMs = 400;
    CurlHttpClient shortTimeout(impatient, 1);

    // Filling the array starts every request before the first wait, so they overlap and the slow
    // ones do not add up. The fragments are the parts of the error text the test depends on;
    // "imeout" and "rotocol" leave out the first letter so that either case matches.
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
    // Lets the /stalled handler return now. If an assertion above leaves the test early, the
    // server's destructor does the same.
    server_->release();
}

// Replies seen from real servers that a client must not hand over as the thing asked for.
TEST_F(HttpClientTest, RepliesThatAreNotTheAskedForBodyAreErrors) {
    // The routes added below capture this server and the packed text by reference, so they may be
    // requested only while this test body runs.
    PlainHttpServer plain;
    plain.server().Get("/feed.json", [&](const httplib::Request&, httplib::Response& res) {
        ++plain.hits;
        res.set_content(R"({"slots":[]})", "application/json");
    });
    const std::string text(4000, 'q');
    const std::string packed = gzipped(text);
    auto& s = server_->server();
    // A redirect status with a body but no Location: the body must not be taken for the requested
    // document.
    s.Get("/moved-nowhere", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_content("<html>moved</html>", "text/html");
    });
    s.Get("/not-modified", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
    s.Get("/downgrade", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/feed.json"));
    });
    // Both lengths fit the body in some way, 5 giving "hello" and 11 the whole text, so the client
    // cannot tell which is right and has to refuse.
    s.Get("/two-lengths", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Length", "5");
        res.set_header("Content-Length", "11");
        res.body = "hello world";
    });
    // Only the gzip data is halved. The HTTP body itself arrives complete at its stated length, so
    // the loss can be noticed only by the decoder not reaching the end of the stream.
    s.Get("/gzip-cut", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(packed.substr(0, packed.size() / 2), "application/octet-stream");
    });
    s.Get("/gzip-bad-checksum", [&](const httplib::Request&, httplib::Response& res) {
        std::string spoiled = packed;
        // A gzip member ends with 4 bytes of CRC and 4 bytes of length, so the sixth byte from the
        // end is the third CRC byte. The compressed data stays intact and unpacks to the right
        // text, leaving the checksum as the sole sign of damage.
        spoiled[spoiled.size() - 6] = char(spoiled[spoiled.size() - 6] ^ 0x40);  // inside the CRC-32 trailer
        res.set_header("Content-Encoding", "gzip");
        res.set_content(spoiled, "application/octet-stream");
    });
    s.Get("/gzip-bomb", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        // 65536 equal bytes pack into far less than 1024, so a limit applied to the received bytes
        // would let this through. It has to count the unpacked ones.
        res.set_content(gzipped(std::string(64 * 1024, 'z')), "application/octet-stream");
    });
    HttpSettings small = client_->settings();
    small.maxResponseBytes = 1024;
    CurlHttpClient smallLimit(small, 1);

    struct Case {
        const char* what;
        HttpRequestHandle request;
        const char* fragment;
    } cases[] = {
        {"3xx without a usable Location", client_->getText(server_->url("/moved-nowhere")), "HTTP error 302"},
        {"3xx with nothing to follow", client_->getText(server_->url("/not-modified")), "HTTP error 304"},
        {"https redirected to http", client_->getText(server_->url("/downgrade")), "https to plain http refused"},
        {"two different lengths", client_->getText(server_->url("/two-lengths")), "two different Content-Length"},
        {"gzip cut short", client_->getText(server_->url("/gzip-cut")), "cut short"},
        {"gzip with a bad checksum", client_->getText(server_->url("/gzip-bad-checksum")), "could not be decoded"},
        {"gzip over the size limit once unpacked", smallLimit.getText(server_->url("/gzip-bomb")), "larger than 1024"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(waitDone(c.request)) << c.what;
        // When a request wrongly succeeds, the start of its text is printed to show what was
        // handed over.
        EXPECT_FALSE(c.request->succeeded()) << c.what << ": " << c.request->text().substr(0, 80);
        EXPECT_NE(c.request->error().find(c.fragment), std::string::npos) << c.what << ": " << c.request->error();
    }
    // An error on the handle is not enough: the redirect must be refused before anything is sent
    // to the plain address, and the counter proves that.
    EXPECT_EQ(plain.hits.load(), 0) << "the plain-http address was fetched after an https request";
}

TEST_F(HttpClientTest, CompressedBodiesArriveWholeAndPlainHttpMayMoveUpToHttps) {
    const std::string text = "{\"slots\":[" + std::string(3000, ' ') + "]}";
    const std::string packed = gzipped(text);
    auto& s = server_->server();
    s.Get("/gzip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(packed, "application/octet-stream");
    });
    // A gzip stream may consist of several members in a row. A decoder that stops at the first end
    // marker would return just "first,".
    s.Get("/two-members", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzipped("first,") + gzipped("second"), "application/octet-stream");
    });
    // The counterpart of the conflicting lengths: a repeated header with the same value is
    // unambiguous and must be accepted.
    s.Get("/same-length-twice", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Length", "5");
        res.set_header("Content-Length", "5");
        res.body = "hello";
    });
    // An empty body is a success here, because 204 promises no content.
    s.Get("/no-content", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    PlainHttpServer plain;
    // Moving from http up to https is allowed, the reverse of the refused downgrade. The client's
    // caFile covers the target, so verification there passes.
    plain.server().Get("/to-https", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server_->url("/feed.json"));
    });

    struct Case {
        const char* what;
        HttpRequestHandle request;
        std::string body;
    } cases[] = {
        {"gzip", client_->getText(server_->url("/gzip")), text},
        {"two gzip members", client_->getText(server_->url("/two-members")), "first,second"},
        {"the same length twice", client_->getText(server_->url("/same-length-twice")), "hello"},
        {"204", client_->getText(server_->url("/no-content")), ""},
        {"http to https", client_->getText(plain.url("/to-https")), R"({"slots":[]})"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(waitDone(c.request)) << c.what;
        EXPECT_TRUE(c.request->succeeded()) << c.what << ": " << c.request->error();
        EXPECT_EQ(c.request->text(), c.body) << c.what;
    }
}

// The client trusts this very certificate, so the chain is fine and the only mismatch is the name:
// it is issued for a DNS name while the URL uses 127.0.0.1. The message is checked only for being
// present.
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
    // All eight requests are started before any is waited on, and each handle must end up with its
    // own decoded image.
    for (int i = 0; i < 8; ++i) many.push_back(client_->getImage(server_->url("/uploads/adverts/1a.png")));
    ASSERT_TRUE(waitDone(redirected));
    EXPECT_EQ(redirected->text(), R"({"slots":[]})") << redirected->error();
    for (auto& r : many) {
        ASSERT_TRUE(waitDone(r));
        EXPECT_NE(r->image(), nullptr) << r->error();
    }
}

// Destroying the client must finish both kinds of outstanding request: the one waiting on the
// server and the one queued behind it. The handles outlive the client, so they are read after it
// is gone.
TEST_F(HttpClientTest, ShuttingDownAbortsAStalledRequest) {
    HttpSettings patient = client_->settings();
    // With 20 s allowed, a timeout cannot be what finishes the requests a moment later.
    patient.timeoutMs = 20000;
    auto client = std::make_unique<CurlHttpClient>(patient, 1);
    auto stalled = client->getText(server_->url("/stalled"));
    auto queued = client->getText(server_->url("/feed.json"));
    // Gives the first request time to reach the stalled handler, so that the second is still
    // waiting when the client goes.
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
    // An empty optional withdraws the override, so the next query no longer returns the carrier
    // value set above.
    client_->setReachabilityOverride(std::nullopt);
    client_->reachability();  // the machine's own answer; either is fine here
}

TEST_F(ServicesTest, ScriptedHttpAnswersFromItsTable) {
    ScriptedHttpClient http;
    // A scripted reply is status, body and error text. With an empty error the message is made
    // from the status, as in "HTTP error 404"; a given one such as "Request timeout" is passed on
    // unchanged. A URL that is not in the table fails.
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

    // From here on requests stay pending until completePending(), which lets a test look at the
    // state in between.
    http.setAutoComplete(false);
    auto held = http.getText("https://feeds.example.com/ad/1.json");
    EXPECT_FALSE(held->isDone());
    EXPECT_EQ(held->text(), "");  // nothing is visible before the request is done
    http.completePending();
    EXPECT_TRUE(held->succeeded());

    http.setReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(http.reachability(), NetworkReachability::NotReachable);
    // Automatic completion is still off, so the failure shows only after completePending(). It
    // fails although the table holds a 200 reply for this URL, so reachability takes precedence.
    auto offline = http.getText("https://feeds.example.com/ad/1.json");
    EXPECT_FALSE(offline->isDone());
    http.completePending();
    EXPECT_FALSE(offline->succeeded());
    // Five requests before automatic completion was switched off, then the held and the offline
    // one: the unknown URL and the unreachable request are recorded too.
    EXPECT_EQ(http.requestedUrls().size(), 7u);
}
