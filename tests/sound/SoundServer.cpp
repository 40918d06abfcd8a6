// SPDX-License-Identifier: MIT
#include "SoundServer.h"

#include <cerrno>
#include <csignal>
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
#include <vector>

extern char** environ;

SoundServer::SoundServer(std::string folder)
    : m_folder(std::move(folder)), m_socket(m_folder + "/native")
{
    for (const char* sub : {"/runtime", "/home"})
        ::mkdir((m_folder + sub).c_str(), 0700);
}

SoundServer::~SoundServer()
{
    if (running())
        kill();
}

void SoundServer::start()
{
    if (running())
        throw std::logic_error("the sound server runs already");
    std::vector<std::string> args = {"pulseaudio",
                                     "--daemonize=no",
                                     "--system=false",
                                     "--exit-idle-time=-1",
                                     "--disallow-exit=yes",
                                     "--use-pid-file=no",
                                     "-n",
                                     "--load=module-null-sink sink_name=null",
                                     "--load=module-native-protocol-unix socket=" + m_socket,
                                     "--log-target=file:" + m_folder + "/server.log"};
    // Its own runtime folder and home: nothing of another server is touched.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_folder + "/runtime",
                                    "HOME=" + m_folder + "/home"};
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0 &&
            std::strncmp(*e, "PULSE_", 6) != 0)
            env.emplace_back(*e);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed =
        posix_spawnp(&m_pid, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        m_pid = -1;
        throw std::runtime_error(std::string("cannot start pulseaudio: ") + std::strerror(failed));
    }
    const bool up = waitFor([this] {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return true; // died: no use waiting
        }
        return acceptsConnections();
    });
    if (!up || !running())
        throw std::runtime_error("pulseaudio did not come up; see " + m_folder + "/server.log");
}

void SoundServer::kill()
{
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

bool SoundServer::acceptsConnections() const
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_socket.c_str(), sizeof address.sun_path - 1);
    const bool accepted =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
