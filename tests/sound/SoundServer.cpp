// SPDX-License-Identifier: MIT
#include "SoundServer.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs PulseAudio or PipeWire's PulseAudio server as a child process, cut off from the desktop's
// by its own environment and socket. start() spawns the server and polls with waitFor until it
// answers; kill(), hold() and resume() then signal that child and wait for the kernel to report
// the change. m_server is the shared state: a positive pid means running, also while held, and -1
// means none. With PipeWire, the daemons in m_pipeWireParts outlive a kill() and are reused by the
// next start(), until the destructor ends them.
extern char** environ;

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged for
// as long as the result is used.
std::vector<char*> execArgs(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

void killAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    // A signal handled by the test process can interrupt the wait; giving up then would leave a
    // zombie and return before the process is gone.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

namespace {

// WNOHANG makes this a poll. It also reaps the process, so it is true once: asked again about the
// same pid, waitpid fails and the answer is false.
bool exited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

// The members are initialised in the order the class declares them, and each path builds on the
// ones before it, so that order must stay. mkdir makes a single level, so the folder itself has to
// exist already.
SoundServer::SoundServer(std::string folder)
    : m_pipeWire(std::getenv("NAKSURI_SOUND") &&
                 std::string(std::getenv("NAKSURI_SOUND")) == "pipewire"),
      m_folder(std::move(folder)), m_runtime(m_folder + "/runtime"),
      // PipeWire's PulseAudio server listens where PulseAudio's default would.
      m_socket(m_pipeWire ? m_runtime + "/pulse/native" : m_folder + "/native")
{
    ::mkdir(m_runtime.c_str(), 0700);
    ::mkdir((m_folder + "/home").c_str(), 0700);
}

SoundServer::~SoundServer()
{
    if (running())
        kill();
    // Last started, first stopped: WirePlumber goes before the PipeWire it is connected to.
    for (auto part = m_pipeWireParts.rbegin(); part != m_pipeWireParts.rend(); ++part)
        killAndReap(*part);
}

pid_t SoundServer::spawn(std::vector<std::string> args, const std::string& log) const
{
    // Its own runtime folder and home: nothing of another server is touched.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_runtime, "HOME=" + m_folder + "/home"};
    // PulseAudio stays off the session bus: there it competes with the
    // desktop's server for its name, and when the bus drops it while it is held
    // stopped, libdbus ends it as soon as it runs again. (WirePlumber needs the bus.)
    if (!m_pipeWire)
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_folder + "/no-bus");
    // Inherited values of the variables set above are left out, so that no name occurs twice.
    // PULSE_ and PIPEWIRE_ go as whole families, since one such variable could point the server or
    // its clients at the desktop's. The numbers are the lengths of the prefixes, with the "="
    // where one is given.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0 &&
            std::strncmp(*e, "PULSE_", 6) != 0 && std::strncmp(*e, "PIPEWIRE_", 9) != 0 &&
            (m_pipeWire || std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0))
            env.emplace_back(*e);
    }
    std::vector<char*> argv = execArgs(args);
    std::vector<char*> envp = execArgs(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logFile = m_folder + "/" + log;
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // The actions run in the order they are added: descriptor 1 is the log by now, so 2 follows it
    // there. The other way round, errors would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The error comes back as the return value, not in errno.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(failed));
    return pid;
}

void SoundServer::start()
{
    if (running())
        throw std::logic_error("the sound server runs already");
    if (m_pipeWire) {
        startPipeWire();
        return;
    }
    m_server = spawn(
        {"pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
         "--disallow-exit=yes", "--use-pid-file=no", "-n", "--load=module-null-sink sink_name=null",
         "--load=module-native-protocol-unix socket=" + m_socket, "--log-target=stderr"},
        "pulseaudio.log");
    // An early exit ends the wait too, so a server that fails at once does not cost the whole
    // timeout.
    const bool up = waitFor([this] { return exited(m_server) || acceptsConnections(m_socket); });
    // Waiting also succeeds when the server has exited, so the socket is asked again to tell the
    // two apart.
    if (!up || !acceptsConnections(m_socket)) {
        m_server = -1;
        throw std::runtime_error("pulseaudio did not come up; see " + m_folder);
    }
}

void SoundServer::startPipeWire()
{
    // One at a time, each once the one before it is there: started together,
    // WirePlumber and the PulseAudio server sometimes miss PipeWire.
    if (m_pipeWireParts.empty()) {
        m_pipeWireParts.push_back(spawn({"pipewire"}, "pipewire.log"));
        if (!waitFor([this] { return acceptsConnections(m_runtime + "/pipewire-0"); }))
            throw std::runtime_error("pipewire did not come up; see " + m_folder);
        m_pipeWireParts.push_back(spawn({"wireplumber"}, "wireplumber.log"));
    }
    m_server = spawn({"pipewire-pulse"}, "pipewire-pulse.log");
    // Its null sink goes with it, so every start makes one and makes it the default.
    const bool up = waitFor([this] { return !pactl("info").empty(); }) &&
                    !pactl("load-module module-null-sink sink_name=null").empty() &&
                    waitFor([this] {
                        // The tabs on both sides match the whole name column, so a sink whose name
                        // merely contains "null" does not count.
                        return pactl("list short sinks").find("\tnull\t") != std::string::npos;
                    }) &&
                    waitFor([this] {
                        // Set again on every poll until it reads back, because a single request
                        // may not take effect at once.
                        pactl("set-default-sink null");
                        return pactl("get-default-sink") == "null\n";
                    });
    if (!up)
        throw std::runtime_error("pipewire-pulse did not come up with a null sink; see " +
                                 m_folder);
}

// Needs a running server: to kill(2), a pid of -1 means every process it may signal. A held server
// can be killed as well, since SIGKILL ends a stopped process.
void SoundServer::kill()
{
    killAndReap(m_server);
    m_server = -1;
}

void SoundServer::hold()
{
    ::kill(m_server, SIGSTOP);
    // Stopped only once the kernel says so: a signal is delivered asynchronously.
    int status = 0;
    ::waitpid(m_server, &status, WUNTRACED);
}

void SoundServer::resume()
{
    ::kill(m_server, SIGCONT);
    // WCONTINUED makes waitpid report the continuation, where it would otherwise wait for the
    // server's exit.
    int status = 0;
    ::waitpid(m_server, &status, WCONTINUED);
}

// The kernel completes a connection once the socket listens, without the server's help, so this is
// also true of a held server.
bool SoundServer::acceptsConnections(const std::string& socket) const
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const bool accepted =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

// The arguments go through the shell, which splits them into words. A command that prints nothing
// gives an empty string on success as well as on failure.
std::string SoundServer::pactl(const std::string& arguments) const
{
    const std::string command = "pactl -s " + address() + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 4096> buffer;
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    // Output read before a failure is dropped, so callers never mistake a partial answer for a
    // whole one.
    return ::pclose(pipe) == 0 ? output : std::string();
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Asked once more after the deadline, for a condition that came true during the last
        // sleep.
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
