/*
 * Starts the outside parties of the sign-in tests: a provider run by Python, a private D-Bus
 * daemon with a keyring on it, and a browser placed first on PATH. Each is set up at its first use
 * and then shared by the whole test program. Child does the process work underneath, and the line
 * a peer prints tells its starter where to reach it. The secret service and the browser are
 * announced through this process's environment, which children started later inherit.
 */
#include "auth/testing/stand_in_peers.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "talvo_build_paths.h"

extern char** environ;

namespace {
// Assigned once, when the provider has started. The hook below returns a pointer into this string,
// which would dangle if the string were assigned again later.
std::string g_test_roots;
}

// Trust the stand-in provider's CA: only the test programs define this hook.
extern "C" const char* talvo_http_test_roots() { return g_test_roots.empty() ? nullptr : g_test_roots.c_str(); }

namespace talvo::auth::testing {
namespace {

// One folder for the whole test program, removed when it ends.
const std::filesystem::path& temp_root() {
  static const base::testing::TempDir root("signin");
  return root.path();
}

std::string source_dir() { return std::string(TALVO_SOURCE_DIR) + "/src/auth/testing"; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::filesystem::path fresh_folder(const std::string& name) {
  // One counter serves all names, so asking for "data", "browser" and "data" first of all gives
  // data-1, browser-2 and data-3.
  static int counter = 0;
  auto path = temp_root() / (name + "-" + std::to_string(++counter));
  std::filesystem::create_directories(path);
  return path;
}

void Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  bool capture_stdout) {
  // Close-on-exec keeps these ends out of other children. A child that inherited the writing end
  // of another's input would keep that input open after close_stdin. The copies made by dup2 below
  // do not carry the flag, so the intended child keeps its own.
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string s(*e);
    auto eq = s.find('=');
    env[s.substr(0, eq)] = eq == std::string::npos ? "" : s.substr(eq + 1);
  }
  // The caller's entries come second and replace inherited ones of the same name, as HOME does for
  // the keyring daemon. They must have the form NAME=value.
  for (const auto& s : environment) {
    auto eq = s.find('=');
    env[s.substr(0, eq)] = s.substr(eq + 1);
  }
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  // These arrays point into env_text and argv_copy, so pointers are taken only once those vectors
  // are complete: growing them could move the strings.
  std::vector<char*> envp, args;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  static int started = 0;
  // Each start gets its own file, such as python3-1.stderr, which read_line quotes when the peer
  // ends too early.
  stderr_path_ = (temp_root() / (std::filesystem::path(argv[0]).filename().string() + "-" +
                                 std::to_string(++started) + ".stderr"))
                     .string();
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (capture_stdout) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    // Nothing then writes to the output pipe, so read_line on such a child would meet its end at
    // once.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // There is no search through PATH, so argv[0] has to be a path. The error comes back as the
  // result and not in errno.
  int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // The child's two ends are closed by now. If this process kept out[1], the pipe would never
  // report its end and read_line would wait for ever on a dead peer.
  in_ = in[1];
  out_ = out[0];
  ASSERT_EQ(rc, 0) << "cannot start " << argv[0] << ": " << strerror(rc);
}

// Waits for the line or the peer's end, however long a loaded machine takes
// to start it: a peer that hangs is the test runner's to report.
std::string Child::read_line() {
  while (true) {
    // Looks at the kept bytes before reading more, because one read can bring several lines: after
    // "a\nb" the call returns "a" and "b" stays for the next.
    if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    pollfd p{out_, POLLIN, 0};
    // The wait has no time limit, so a result of zero or less means an interruption such as a
    // signal, and the wait is repeated.
    if (poll(&p, 1, -1) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) {
      ADD_FAILURE() << "peer " << pid_ << " ended before printing its line; its standard error: " << read_file(stderr_path_);
      return {};
    }
    buffered_.append(buf, static_cast<std::size_t>(n));
  }
}

void Child::write_stdin(const std::string& text) {
  // The text must go out in a single write; a partial one fails the test and is not continued.
  ASSERT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void Child::close_stdin() {
  if (in_ >= 0) ::close(in_);
  // Marks the end as closed, so that stop() after an earlier close_stdin does not close a
  // descriptor number that may since belong to something else.
  in_ = -1;
}

void Child::stop() {
  close_stdin();
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  // The guard matters because kill with 0 or -1 would signal the whole process group or every
  // process it may reach. waitpid then blocks until the child has ended and collects it.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

namespace {

struct ProviderProcess {
  Child child;
  Provider provider;
};

void start_provider(ProviderProcess& out) {
  auto folder = fresh_folder("provider");
  out.child.start({"/usr/bin/python3", source_dir() + "/provider.py", folder.string()});
  // The provider's first line is a JSON object with its two addresses and the path of its CA file,
  // whose contents are read here for the HTTP client and the browser.
  std::string line = out.child.read_line();
  json::Reader reader(line);
  auto value = json::Value::from_json(reader);
  if (!value || !value->as_object()) {
    ADD_FAILURE() << "the stand-in provider did not start: " << line;
    return;
  }
  const auto& o = *value->as_object();
  out.provider.issuer = *o.at("issuer").as_string();
  out.provider.service = *o.at("service").as_string();
  out.provider.ca_pem = read_file(*o.at("ca").as_string());
  g_test_roots = out.provider.ca_pem;
}

ProviderProcess& provider_process() {
  static ProviderProcess p;
  static bool started = false;
  if (!started) {
    // Set before the attempt, so a provider that failed to start is not started again by later
    // tests; they get the empty addresses.
    started = true;
    start_provider(p);
  }
  return p;
}

}  // namespace

const Provider& provider() { return provider_process().provider; }

http::Client Provider::client() const {
  // One client for the whole process, so its connections are reused.
  static const http::Client shared = [] {
    http::ClientOptions options;
    // Bodies are limited to 1 << 20 bytes, which is 1 MiB. Proxy settings of the machine are
    // ignored, so requests go straight to the provider.
    options.max_body = 1 << 20;
    options.use_proxy = false;
    return http::Client(options);
  }();
  return shared;
}

void Provider::control(const std::string& json) const {
  auto r = client().send({"POST", issuer + "/_control", {{"Content-Type", "application/json"}}, json});
  ASSERT_TRUE(r && r->status == 200) << "the stand-in provider refused its switches";
}

std::string Provider::stats() const {
  auto r = client().send({"GET", issuer + "/_stats", {}, {}});
  EXPECT_TRUE(r && r->status == 200) << "the stand-in provider gave no statistics";
  return r ? r->body : std::string();
}

// Fetches fresh statistics on each call, which is a request in its own right. The result is -1 if
// the answer is not a JSON object; otherwise the value is written out as text and parsed, so the
// name must belong to a whole number.
long Provider::counter(const std::string& name) const {
  std::string text = stats();
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  if (!value || !value->as_object()) return -1;
  const json::Value& v = value->as_object()->at(name);
  std::string s;
  v.to_json(s);
  return std::stol(s);
}

// The order is fixed: the bus must print its address before the keyring can be told of it, and the
// function returns only when the keyring owns its name on the bus, since a libsecret call made
// earlier could find no service.
void secret_service() {
  static Child bus, keyring;
  static bool started = false;
  if (started) return;
  started = true;
  auto folder = fresh_folder("secrets");
  auto config = folder / "bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
  // --nofork keeps the daemon in the process that Child knows, so that stop() reaches it, and
  // --print-address=1 sends the address to the captured output.
  bus.start({"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
             "--print-address=1"});
  std::string address = bus.read_line();
  ASSERT_FALSE(address.empty()) << "the private D-Bus daemon did not start";
  // Set before the first D-Bus use and before any thread of this process starts.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  auto home = folder / "home";
  std::filesystem::create_directories(home / ".local/share");
  // HOME and the XDG folders lie in the temporary folder, which keeps the daemon away from the
  // keyring of whoever runs the tests.
  keyring.start({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / ".local/share").string(),
                 "XDG_RUNTIME_DIR=" + folder.string(), "DBUS_SESSION_BUS_ADDRESS=" + address},
                false);
  // --unlock takes the password from standard input up to its end, so the input has to be closed
  // after it. The same password is used again in unlock_secret_store.
  keyring.write_stdin("test-password");
  keyring.close_stdin();

  GError* error = nullptr;
  // The message bus flag makes GLib say Hello to the daemon, without which the bus would not
  // accept the calls below.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(connection, nullptr) << "cannot reach the private bus: " << (error ? error->message : "");
  // However long a loaded machine takes to start the daemon: one that never
  // takes the name is the test runner's to report.
  bool owned = false;
  while (!owned) {
    // A call that fails or exceeds its 1000 ms gives a null reply, which counts as not owned yet
    // and leads to another try after 25 ms.
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.secrets"), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (reply != nullptr) {
      gboolean has = FALSE;
      g_variant_get(reply, "(b)", &has);
      g_variant_unref(reply);
      owned = has;
    }
    if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  g_object_unref(connection);
}

void lock_secret_store() {
  secret_service();
  GError* error = nullptr;
  // Without the load flag the service object would have no collections to list, and there would be
  // nothing to lock.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_NE(service, nullptr) << (error ? error->message : "");
  GList* collections = secret_service_get_collections(service);
  int locked = secret_service_lock_sync(service, collections, nullptr, nullptr, &error);
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
  // Locking nothing must be a failure here, or a test would go on with an open store and blame the
  // code it checks.
  ASSERT_GT(locked, 0) << (error ? error->message : "nothing was locked");
}

void unlock_secret_store() {
  // gnome-keyring unlocks with the password over D-Bus, so no prompt is needed.
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_NE(bus, nullptr) << (error ? error->message : "");
  GVariant* opened = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
      g_variant_new("(sv)", "plain", g_variant_new_string("")), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  ASSERT_NE(opened, nullptr) << (error ? error->message : "");
  GVariant* output = nullptr;
  const gchar* session = nullptr;
  // The & borrows: session points into opened, which must therefore stay alive until the unlock
  // call has been made. output is a reference of its own and is released separately.
  g_variant_get(opened, "(v&o)", &output, &session);
  static constexpr char kPassword[] = "test-password";
  // A secret is made of the session, its parameters, the value and the content type. A plain
  // session has no parameters, hence the empty array, and sizeof kPassword - 1 drops the closing
  // zero: 14 - 1 leaves the 13 bytes of the password.
  GVariant* secret = g_variant_new(
      "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, kPassword, sizeof kPassword - 1, 1), "text/plain");
  GVariant* unlocked = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
      "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", secret),
      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  EXPECT_NE(unlocked, nullptr) << (error ? error->message : "");
  if (unlocked) g_variant_unref(unlocked);
  // The secret is not released here: it was created floating, so the tuple built around it took it
  // over, and the call took over that tuple.
  g_variant_unref(output);
  g_variant_unref(opened);
  g_object_unref(bus);
}

const std::filesystem::path& browser_folder() {
  static const std::filesystem::path folder = [] {
    auto f = fresh_folder("browser");
    // Calling provider() starts it if needed, so its CA is known before it is written. The
    // temporary stream closes at the end of the statement, and the file is complete before a
    // browser can read it.
    std::ofstream(f / "ca.pem") << provider().ca_pem;
    setenv("TALVO_TEST_BROWSER_DIR", f.c_str(), 1);
    std::string path = source_dir() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    return f;
  }();
  return folder;
}

}  // namespace talvo::auth::testing
